/*
 * Checks a built panel child by child against its layout rows, using gtest assertions.
 * expectBuiltFromRows first requires one child per row. For each index it then compares the
 * child's bounds with PanelGestures::rowRect and hands the child to expectWidget. expectWidget
 * checks the class, the parameters, assignability and the operation wiring that the row's kind
 * asks for.
 */
#include "tests/support/ui/editor/PanelRowsCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ui/editor/PanelGestures.h"
#include "widgets/components/APanel.h"
#include "widgets/controls/AButton.h"
#include "widgets/controls/AChoice.h"
#include "widgets/controls/AHitZone.h"
#include "widgets/controls/ALamp.h"
#include "widgets/controls/ASwitch.h"
#include "widgets/keyboard/ADragableFormantGrid.h"
#include "widgets/keyboard/ATarnBromKeyboard.h"
#include "widgets/knobs/ADoubleKnob.h"
#include "widgets/knobs/AKnob.h"
#include "widgets/knobs/ASlider.h"

namespace tarn::test {

namespace {

void expectWidget(AComponent* child, const PanelControlRow& row)
{
    // An ASSERT_* that fails inside a case returns from expectWidget only. A wrong class therefore
    // skips the rest of that row's checks, including the operation checks below, while later rows
    // are still checked.
    switch (row.kind)
    {
    case ControlKind::Knob:
    case ControlKind::DoubleKnob:
    {
        // Both knob kinds must be AKnob; a double knob must also be an ADoubleKnob whose fine
        // parameter equals secondParameter.
        auto* knob = dynamic_cast<AKnob*>(child);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getMainParameter(), row.parameter);
        if (row.kind == ControlKind::DoubleKnob)
        {
            auto* twin = dynamic_cast<ADoubleKnob*>(child);
            ASSERT_NE(twin, nullptr);
            EXPECT_EQ(twin->getFineParameter(), row.secondParameter);
        }
        else
        {
            // A plain knob must not be an ADoubleKnob, and its own second parameter must match the
            // row's.
            EXPECT_EQ(dynamic_cast<ADoubleKnob*>(child), nullptr);
            EXPECT_EQ(knob->getSecondParameter(), row.secondParameter);
        }
        EXPECT_TRUE(knob->isAssignable());
        break;
    }
    case ControlKind::Switch:
    {
        auto* button = dynamic_cast<ASwitch*>(child);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getParameter(), row.parameter);
        EXPECT_TRUE(button->isAssignable());
        break;
    }
    case ControlKind::Slider:
    {
        auto* slider = dynamic_cast<ASlider*>(child);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getParameter(), row.parameter);
        EXPECT_TRUE(slider->isAssignable());
        break;
    }
    case ControlKind::Choice:
    {
        auto* choice = dynamic_cast<AChoice*>(child);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->getParameter(), row.parameter);
        // Choices are not checked for assignability.
        break;
    }
    case ControlKind::Lamp: EXPECT_NE(dynamic_cast<ALamp*>(child), nullptr); break;
    case ControlKind::TrackButton:
    case ControlKind::FoldButton: EXPECT_NE(dynamic_cast<AButton*>(child), nullptr); break;
    case ControlKind::FormantGrid: EXPECT_NE(dynamic_cast<ADragableFormantGrid*>(child), nullptr); break;
    case ControlKind::Keyboard: EXPECT_NE(dynamic_cast<ATarnBromKeyboard*>(child), nullptr); break;
    case ControlKind::HitZone: EXPECT_NE(dynamic_cast<AHitZone*>(child), nullptr); break;
    // A curve view is checked only for being present.
    case ControlKind::CurveView: EXPECT_NE(child, nullptr); break;
    }
    // A nonzero operation requires the child's id to equal it and a listener to be set. Zero
    // requires that no listener is set, and the id goes unchecked.
    if (row.operation != 0)
    {
        EXPECT_EQ(child->getId(), row.operation);
        EXPECT_NE(child->getOperationListener(), nullptr);
    }
    else
    {
        EXPECT_EQ(child->getOperationListener(), nullptr);
    }
}

} // namespace

void expectBuiltFromRows(APanel& panel, const PanelControlRow* rows, int count)
{
    // The whole check stops if the counts differ, since the loop below reads count children by
    // index.
    ASSERT_EQ(panel.getChildCount(), count);
    for (int i = 0; i < count; ++i)
    {
        // Each failure names the row index and its parameter.
        SCOPED_TRACE("row " + std::to_string(i) + ", parameter " + std::to_string(rows[i].parameter));
        AComponent* child = panel.getChild(i);
        EXPECT_EQ(child->getBounds(), PanelGestures::rowRect(rows[i]));
        expectWidget(child, rows[i]);
    }
}

} // namespace tarn::test
