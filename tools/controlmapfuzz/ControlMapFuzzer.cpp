// libFuzzer entry for the control-map file reader: any bytes, read as a
// configuration document, must give a tree no deeper than the reader allows
// and a map that holds only finite ranges and writes back to a document that
// reads to the same assignments.
#include "presets/midilearn/ControlMap.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Levels of the parsed tree, walked without recursion.
int treeLevels(const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending{{&root, 1}};
    while (!pending.empty())
    {
        const auto [element, level] = pending.back();
        pending.pop_back();
        deepest = level > deepest ? level : deepest;
        for (const auto* child : element->getChildIterator())
            if (!child->isTextElement())
                pending.emplace_back(child, level + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto root = tarn::ControlMap::parseDocument(data, size);
    if (root == nullptr)
        return 0;
    if (treeLevels(*root) > tarn::ControlMap::kMaxDocumentLevels)
        std::abort();

    tarn::ControlMap map(-1, {});
    map.readXml(*root);

    for (const int parameter : map.getAssignedParameters())
    {
        const int type = map.getControllerType(parameter);
        const int number = map.getControllerNumber(parameter);
        if (!std::isfinite(map.getLearnMin(type, number, parameter))
            || !std::isfinite(map.getLearnMax(type, number, parameter)))
            std::abort();
    }

    const auto written = map.createXml();
    tarn::ControlMap again(-1, {});
    again.readXml(*juce::parseXML(written->toString()));

    if (again.getAssignedParameters() != map.getAssignedParameters() || again.id != map.id)
        std::abort();

    for (const int parameter : map.getAssignedParameters())
    {
        const int type = map.getControllerType(parameter);
        const int number = map.getControllerNumber(parameter);
        if (again.getControllerType(parameter) != type || again.getControllerNumber(parameter) != number
            || again.getLearnMin(type, number, parameter) != map.getLearnMin(type, number, parameter)
            || again.getLearnMax(type, number, parameter) != map.getLearnMax(type, number, parameter))
            std::abort();
    }

    return 0;
}
