/*
 * Copies each argument into its field. The background pointer is stored as given: it is neither
 * keyed nor owned.
 */
#include "widgets/appearance/ADisplayStyle.h"

ADisplayStyle::ADisplayStyle(VSTGUI::CBitmap* picture, int displayWidth, int displayHeight, int size,
                             const VSTGUI::CColor& colour, int align, int style)
    : background(picture),
      width(displayWidth),
      height(displayHeight),
      fontSize(size),
      alignment(align),
      fontStyle(style),
      textColour(colour)
{}
