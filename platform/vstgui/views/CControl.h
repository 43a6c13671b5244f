// A view with a value (min..max, a default), a tag and a listener. The value
// only reaches the listener: tags need not be host parameters, so no host
// edit notification is sent. A control whose value changed since it was last
// drawn counts as dirty. Threads: the UI thread only.
#pragma once

#include "platform/vstgui/views/CControlListener.h"
#include "platform/vstgui/views/CView.h"

namespace VSTGUI {

class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0, CBitmap* background = nullptr);

    virtual void setValue(float newValue)
    {
        if (newValue != value)
            noteChange();
        value = newValue;
    }
    float getValue() const { return value; }
    void setMin(float newMin) { minimum = newMin; }
    float getMin() const { return minimum; }
    void setMax(float newMax) { maximum = newMax; }
    float getMax() const { return maximum; }
    void setDefaultValue(float newDefault) { defaultValue = newDefault; }
    float getDefaultValue() const { return defaultValue; }
    // Clamps the value into min..max.
    void bounceValue();

    virtual void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }

    // Tells the listener (if any) that the value changed.
    virtual void valueChanged();
    // Frame an edit gesture for the listener.
    virtual void beginEdit();
    virtual void endEdit();

    void setDirty(bool state = true) override;
    bool isDirty() const override;

private:
    CControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float drawnValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.5f;
};

} // namespace VSTGUI
