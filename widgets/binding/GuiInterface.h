// Carries values from the plug-in back to the widgets, and holds the tables
// of appearance descriptors the panels build their widgets from.
//
// Registry: parameter index -> the receptors of the widgets showing it, in
// registration order (a receptor registered twice hears everything twice).
// Widgets register when they are built; a receptor leaves the registry when
// it goes (AParameterReceptor's destructor), and the GUI interface going
// first detaches the receptors it still holds.
//
// Tables: seven, each filled by its build slot (which a subclass overrides
// with table.add(...)) on the first access of that table, once.
//
// Threads: the UI thread only, notifications included: values stored on
// other threads (automation, MIDI, program changes) reach the editor's idle
// first, which passes them on here.
#pragma once

#include <utility>
#include <vector>

#include "widgets/appearance/ADisplayStyle.h"
#include "widgets/appearance/ButtonImage.h"
#include "widgets/appearance/ChoiceItemList.h"
#include "widgets/appearance/DescriptorTable.h"
#include "widgets/appearance/KnobImage.h"
#include "widgets/appearance/SliderImage.h"
#include "widgets/appearance/StripImage.h"
#include "widgets/appearance/SwitchImage.h"

class AParameterReceptor;
class InstrumentInterface;

class GuiInterface
{
public:
    GuiInterface() = default;
    // Destroys the tables; deletes no receptor (those still registered are
    // detached, so they do not reach back here when they go).
    virtual ~GuiInterface();
    GuiInterface(const GuiInterface&) = delete;
    GuiInterface& operator=(const GuiInterface&) = delete;

    virtual void setInstrumentInterface(InstrumentInterface* instrument);
    virtual InstrumentInterface* getInstrumentInterface();

    // Tells every receptor registered under `index`, in registration order.
    virtual void parameterChanged(int index, float value);
    virtual void parameterInfoChanged(int index, unsigned info);
    virtual void learnStateChanged(int index, float state);

    // Table entries; the first access of a table builds it. Null (asserted in
    // debug builds) for an index the build slot did not create.
    virtual SliderImage* getSliderImage(int index);
    virtual KnobImage* getKnobImage(int index);
    virtual SwitchImage* getSwitchImage(int index);
    virtual StripImage* getStripImage(int index);
    virtual ButtonImage* getButtonImage(int index);
    virtual ADisplayStyle* getDisplayStyle(int index);
    virtual ChoiceItemList* getChoiceList(int index);

    enum Table
    {
        kSliderImages,
        kKnobImages,
        kSwitchImages,
        kStripImages,
        kButtonImages,
        kDisplayStyles,
        kChoiceLists
    };
    // Whether `table` holds entry `index`, asked without the getters'
    // assertion (the first access builds the table). A subclass that answers
    // a getter from elsewhere answers this from there too.
    virtual bool hasEntry(Table table, int index);

    // Appends (index, receptor) after the receptors already under index. A
    // receptor registers with one GUI interface only.
    void registerReceptor(int index, AParameterReceptor* receptor);
    // Removes the first entry with both index and receptor, if any.
    void unregisterReceptor(int index, AParameterReceptor* receptor);
    // Removes every entry of the receptor.
    void unregisterAll(AParameterReceptor* receptor);
    // How many entries the index has.
    int countReceptors(int index) const;
    // Detaches and removes every entry.
    void forgetAllReceptors();

protected:
    // Build slots: each fills its table with table.add(...); nothing here.
    virtual void buildSliderImages() {}
    virtual void buildKnobImages() {}
    virtual void buildSwitchImages() {}
    virtual void buildStripImages() {}
    virtual void buildButtonImages() {}
    virtual void buildDisplayStyles() {}
    virtual void buildChoiceLists() {}

    DescriptorTable<SliderImage> sliderImages;
    DescriptorTable<KnobImage> knobImages;
    DescriptorTable<SwitchImage> switchImages;
    DescriptorTable<StripImage> stripImages;
    DescriptorTable<ButtonImage> buttonImages;
    DescriptorTable<ADisplayStyle> displayStyles;
    DescriptorTable<ChoiceItemList> choiceLists;

private:
    using Entry = std::pair<int, AParameterReceptor*>;
    // Entries sorted by index; equal indices in registration order.
    std::vector<Entry> registry;
    InstrumentInterface* instrumentInterface = nullptr;

    template <typename Notify>
    void notify(int index, Notify&& call);
    bool holds(const AParameterReceptor* receptor) const;
};
