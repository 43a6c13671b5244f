// Process-wide names of the product, fixed before any plug-in object exists.
//
// Threads: constants; any thread.
#pragma once

#include "presets/files/DataFolderNames.h"

namespace ProductNames {

inline constexpr const char* kBankExtension = ".tarnbank";
inline constexpr const char* kBankFileFilter = "Tarn Preset File (*.tarnbank)|*.tarnbank||";
inline constexpr const char* kProductTag = "TARN";
inline constexpr const char* kProductFolder = "Tarn V2";
inline constexpr const char* kPreferencesFile = tarn::DataFolderNames::kPreferencesFile;
inline constexpr const char* kVendor = "Veltrix";
inline constexpr int kVendorVersion = 2630;

} // namespace ProductNames
