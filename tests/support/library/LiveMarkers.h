#pragma once

#include <vector>

namespace tarn::test {

class TempDataFolder;

// Running markers of other live processes on a data folder: the files
// "Tarn V2/running1" to "running<count>", each held locked by this object as
// its process would hold it, until the object goes.
class LiveMarkers
{
public:
    LiveMarkers(const TempDataFolder& data, int count);
    ~LiveMarkers();
    LiveMarkers(const LiveMarkers&) = delete;
    LiveMarkers& operator=(const LiveMarkers&) = delete;

private:
    std::vector<int> descriptors;
};

} // namespace tarn::test
