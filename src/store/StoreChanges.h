// The records a local store changed after some sequence number, as a line's shared store
// takes them: each with its local id and the sequence number of its latest change.
#pragma once

#include <cstdint>
#include <vector>

#include "ResultStore.h"

struct RunChange {
    int64_t id = 0;
    int64_t seq = 0;
    RunRecord run;
    std::string end;
};

struct CameraChange {
    int64_t id = 0;
    int64_t seq = 0;
    int64_t run = 0;
    CameraRecord camera;
    std::string verdict;
};

struct StepChange {
    int64_t id = 0;
    int64_t seq = 0;
    int64_t camera = 0;
    StepRecord step;
};

struct StoreChanges {
    std::vector<RunChange> runs;
    std::vector<CameraChange> cameras;
    std::vector<StepChange> steps;
    int64_t lastSeq = 0;  // the highest sequence number among them

    bool Empty() const { return runs.empty() && cameras.empty() && steps.empty(); }
};
