#include "widgets/popups/AOscFreqPopup.h"

#include <string>

#include "widgets/binding/InstrumentInterface.h"
#include "widgets/popups/PopupFace.h"

namespace {

// Appending a null const char* to a std::string is undefined, so a null display text becomes empty
// instead.
const char* displayOrEmpty(const char* text) { return text != nullptr ? text : ""; }

} // namespace

AOscFreqPopup::AOscFreqPopup(const char* popupTitle, InstrumentInterface* instrument, int coarse, int fine)
    : AWindow(instrument, nullptr),
      title(popupTitle != nullptr ? popupTitle : ""),
      coarseParameter(coarse),
      fineParameter(fine)
{
    setBounds(0, 0, kWidth, kHeight);
}

void AOscFreqPopup::draw(VSTGUI::CDrawContext* context, int atX, int atY)
{
    PopupFace::drawBox(context, atX, atY, width, height);
    PopupFace::drawLine(context, atX, atY, width, 0, title.c_str());
    // Without an instrument only the box and title are drawn, and the value lines stay blank.
    if (instrumentInterface == nullptr)
        return;
    // Each value text is used before the next call replaces the shared buffer.
    PopupFace::drawLine(
        context,
        atX,
        atY,
        width,
        1,
        (std::string("Coarse tune: ") + displayOrEmpty(instrumentInterface->getParameterDisplay(coarseParameter)))
            .c_str());
    PopupFace::drawLine(context,
                        atX,
                        atY,
                        width,
                        2,
                        (std::string("Fine tune: ")
                         + displayOrEmpty(instrumentInterface->getParameterDisplay(fineParameter)) + " (right click)")
                            .c_str());
}
