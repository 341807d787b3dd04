// Keeps a station run in the results store as it goes: the run and its cameras when it
// starts, each step result the moment it is known, each camera's verdict when it ends.
#pragma once

#include <string>
#include <vector>

#include "Station.h"
#include "store/ResultStore.h"

// UTC, ISO 8601 with milliseconds, as the store keeps times.
std::string IsoUtc(std::chrono::system_clock::time_point time);
// Who runs the station, for the run's record: $USER, else the account's name.
std::string CurrentOperator();
// A step result as one JSON object: port, label, step, values, verdict, time and the rest.
nlohmann::ordered_json StepResultJson(const StepResult& result, const StationPort& port);

class CStationRecorder {
public:
    // Records the run and each camera with its port's device path as the port list has it now.
    CStationRecorder(IResultStore& store, const CStation& station, const std::string& operatorName);

    // Each may throw StoreError.
    void Record(const StepResult& result);
    void CameraDone(const CameraOutcome& outcome);
    void End();

    int64_t Run() const { return m_run; }

private:
    IResultStore& m_store;
    int64_t m_run = 0;
    std::vector<int64_t> m_cameras;
};
