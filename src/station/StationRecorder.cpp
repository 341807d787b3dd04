/*
 * Writes a station run into the results store and formats step results as JSON. The constructor
 * opens the run and then one camera record per port, keeping the ids in port order, so that later
 * results find their record by port index. Record and CameraDone add to those records, and End
 * closes the run.
 */
#include "StationRecorder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/PortDirectory.h"

// For example, 1500 ms after the epoch gives "1970-01-01T00:00:01.500Z". The fixed width makes the
// texts sort in time order.
std::string IsoUtc(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    // The reentrant form fills our own struct; plain gmtime returns a shared buffer that another
    // thread could overwrite.
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

namespace {

// A text as valid UTF-8, any other byte replaced: a label a scanner typed in another
// character set must not make the line's server refuse every record after it.
std::string ValidUtf8(const std::string& text)
{
    // Dumping replaces the invalid bytes, and parsing the result back removes the quotes and
    // escapes that dumping added.
    const auto json = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(json).get<std::string>();
}

}  // namespace

std::string CurrentOperator()
{
    // A USER that is set but empty counts as unset. An account without a passwd entry is recorded
    // by its numeric id.
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : std::to_string(getuid());
}

// The ordered type keeps the keys in the order they are added here. The index counts from one, and
// message is present only when there is one.
nlohmann::ordered_json StepResultJson(const StepResult& result, const StationPort& port)
{
    nlohmann::ordered_json line;
    line["port"] = port.port;
    line["label"] = port.label;
    line["step"] = result.step;
    line["index"] = result.stepIndex + 1;
    line["values"] = result.values;
    line["verdict"] = VerdictName(result.verdict);
    line["failed"] = result.failures;
    if (!result.message.empty())
        line["message"] = result.message;
    line["time"] = IsoUtc(result.end);
    line["seconds"] = std::chrono::duration<double>(result.end - result.start).count();
    return line;
}

CStationRecorder::CStationRecorder(IResultStore& store, const CStation& station, const std::string& operatorName)
    : m_store(store)
{
    const Recipe& recipe = station.GetRecipe();
    // The run comes first because each camera record needs its id.
    m_run = m_store.BeginRun({recipe.name, recipe.text, RecipeHash(recipe.text), ValidUtf8(operatorName),
                              IsoUtc(std::chrono::system_clock::now())});
    const platform::PortDirectory directory;
    for (const StationPort& port : station.Ports()) {
        // Skips the three letters of "COM": "COM12" gives 12. A port without a known device is
        // stored with an empty path.
        const std::string device = directory.DeviceFor(std::stoi(port.port.substr(3))).value_or("");
        m_cameras.push_back(m_store.BeginCamera(m_run, {port.port, ValidUtf8(device), ValidUtf8(port.label)}));
    }
}

void CStationRecorder::Record(const StepResult& result)
{
    StepRecord record;
    // Stored counting from zero, unlike the index in StepResultJson.
    record.stepIndex = static_cast<int>(result.stepIndex);
    record.step = result.step;
    // Values and failures are stored as JSON text, which the report parses again.
    record.values = result.values.dump();
    record.failures = nlohmann::json(result.failures).dump();
    record.message = ValidUtf8(result.message);
    record.verdict = VerdictName(result.verdict);
    record.start = IsoUtc(result.start);
    record.end = IsoUtc(result.end);
    m_store.AddStep(m_cameras.at(result.portIndex), record);
}

void CStationRecorder::CameraDone(const CameraOutcome& outcome)
{
    m_store.EndCamera(m_cameras.at(outcome.portIndex), VerdictName(outcome.verdict));
}

void CStationRecorder::End() { m_store.EndRun(m_run, IsoUtc(std::chrono::system_clock::now())); }
