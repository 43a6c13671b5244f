/*
 * Forwards each call to the plug-in object it was given and keeps no state of its own. Parameter
 * writes go through setParameterAutomated rather than a plain setter.
 */
#include "editor/TarnBromVInterface.h"

#include "plugin/host/TarnBromV.h"

TarnBromVInterface::TarnBromVInterface(TarnBromV* owner) : InstrumentInterface(owner), plugin(owner) {}
void TarnBromVInterface::setParameter(int index, float value) { plugin->setParameterAutomated(index, value); }
float TarnBromVInterface::getParameter(int index) { return plugin->getParameter(index); }
float* TarnBromVInterface::getStoredCurve(int track) { return plugin->getStoredCurve(track); }
int TarnBromVInterface::getCurveLength() { return plugin->getCurveLength(); }
const float* TarnBromVInterface::getMotionPlayheads(int track) { return plugin->getMotionPlayheads(track); }
float* TarnBromVInterface::getCurveLoopPoints() { return plugin->getCurveLoopPoints(); }
