// The editor's instrument interface, in the small form the motion-curve
// editors need: parameters through the plug-in's automated setter, and the
// motion curves, playheads and loop points of the plug-in object. MIDI learn
// answers "nothing assigned". The editor shell grows it into the full bridge.
// Threads: the UI thread only.
#pragma once

#include "widgets/InstrumentInterface.h"

class TarnBromV;

class TarnBromVInterface : public InstrumentInterface
{
public:
    // `plugin` is not owned and outlives this object.
    explicit TarnBromVInterface(TarnBromV* plugin);
    void setParameter(int index, float value) override;
    float getParameter(int index) override;
    void assignController(int, int, int) override {}
    void unassignController(int) override {}
    int getControllerType(int) override { return 0; }
    int getControllerNumber(int) override { return -1; }
    void setLearnMin(float) override {}
    void setLearnMax(float) override {}
    float getLearnMin(int, int, int) override { return 0; }
    float getLearnMax(int, int, int) override { return 1; }
    bool isLearning(int, int, int) override { return false; }
    void startLearning(int) override {}
    void stopLearning() override {}
    void openLearnWindowAt(APanel*, const VSTGUI::CPoint&, int) override {}
    void openLearnWindowBeside(AComponent*, int) override {}
    void closeLearnWindow() override {}

    // Track 0-3's points in the current preset record.
    float* getStoredCurve(int track);
    int getCurveLength();
    // 32 voices x 10 recent positions of the track, newest first.
    const float* getMotionPlayheads(int track);
    // The plug-in's own loop points (starts of tracks 0-3, then ends).
    float* getCurveLoopPoints();

private:
    TarnBromV* plugin;
};
