#pragma once

#include "plugin/params/ParamDescriptor.h"
#include "plugin/params/ParamId.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

struct PresetRecord;

// All 179 parameters of the synthesizer, keyed 0-47 (the host's parameters)
// and 100-234 (internal), and the weights of the sound map's modulation-route
// features. Every parameter value is stored and read through this table.
//
// The built rows and weights are made once per process and shared by every
// table (a table whose weights are changed takes a copy of its own first).
//
// Threads: build() runs once in the plug-in constructor; afterwards rows and
// routes never change and any thread may call the lookups, getValue/setValue
// (audio thread included: no allocation, no lock). getDisplayName writes the
// shared text buffer and is for the editor thread only. The feature and label
// helpers allocate and belong to the UI or worker threads.
class ParamDescriptorTable
{
public:
    // Key of the pseudo-parameter without a row, described by describeParameter.
    static constexpr int kFreqEcoutKey = param::FREQ_ECOUT;
    // Result of describeParameter for a curve row: the points that follow.
    static constexpr int kCurveLength = 384;
    static constexpr int kEncodedResult = 100;
    // Buffer size for host parameter names: VST's extended parameter-name limit.
    // Every host name is at most 11 characters, so none is ever cut.
    static constexpr std::size_t kHostNameCapacity = 32;
    static constexpr std::size_t kTextBufferSize = 256;

    ParamDescriptorTable();

    // Fills the rows from the parameter table, then the weights and routes.
    void build();
    // Weights of the rows and the route weights of the sound map.
    void setParameterWeights();
    void setRouteWeight(int source, int destination, float weight);

    // Stored value of `key`; 0.0 when absent or a curve row.
    float getValue(int key, const PresetRecord& record) const;
    // Stores `value` for `key`; nothing when absent or a curve row.
    void setValue(int key, float value, PresetRecord& record) const;

    // First row (ascending key) whose identifier equals `name` exactly.
    bool findById(const char* name, ParamDescriptor& row) const;
    // 0: no match (index untouched); -2..-5: curve row 1-4 (index untouched);
    // otherwise writes the key and returns -100 for an encoded row, else -1.
    int findIndexById(const char* name, int& index) const;
    void storeValueById(const char* name, float value, PresetRecord& record) const;

    // What the text preset writer needs of parameter `number` (a key when
    // `hostRange` is set, else key - 100). Always sets `label` to "None"; sets
    // `idText` (never null) and, when there is one, `value`. Returns 0, 100
    // (encoded row) or 384 (curve row: value is the curve number).
    int describeParameter(int number, bool hostRange, const PresetRecord& record, int counter, const char*& idText,
                          float& value, const char*& label) const;

    // The row's display name in the shared text buffer; empty when absent or null.
    const char* getDisplayName(int key);
    // The host name, "param <key>" when the row has none, empty when absent;
    // bounded by `capacity` bytes including the terminator.
    void getHostName(int key, char* text, std::size_t capacity = kHostNameCapacity) const;
    bool isLearnable(int key) const;
    // The same answer from the parameter table itself, without a built
    // table: for the control maps' filter. Any thread; no allocation.
    static bool isLearnableKey(int key) noexcept;
    bool getDescriptor(int key, ParamDescriptor& row) const;
    // The key after `key` in ascending order, the first one for a negative
    // key; -1 after the last key and for a key without a row.
    int nextKey(int key) const;

    // Sound-map features over the weights (weights above 0.01 count).
    void appendParameterFeatures(std::vector<float>& features, const PresetRecord& record) const;
    void appendRouteFeatures(std::vector<float>& features, const PresetRecord& record) const;
    int countWeightedParameters() const;
    int countWeightedRoutes() const;
    std::string weightedParameterIdList() const;
    std::string routeWeightLabels() const;

    // Ascending key order is the iteration order.
    const std::map<int16_t, ParamDescriptor>& getRows() const { return tables->rows; }
    const std::map<int32_t, float>& getRouteWeights() const { return tables->routeWeights; }

private:
    struct Tables
    {
        std::map<int16_t, ParamDescriptor> rows;
        std::map<int32_t, float> routeWeights;
    };
    // The process's built tables, made by the first call (thread-safe).
    static const std::shared_ptr<const Tables>& builtTables();
    static void fillRows(Tables& t);
    static void applyWeights(Tables& t);
    // The tables as this table's own, copied first while shared.
    Tables& ownTables();
    bool ownsTables() const { return tables.use_count() == 1; }

    const ParamDescriptor* find(int key) const;

    // Shared (the process's empty or built tables, or a copied table's) or,
    // held by this table alone, its own.
    std::shared_ptr<const Tables> tables;
    char textBuffer[kTextBufferSize];
};

} // namespace tarn
