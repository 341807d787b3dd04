/*
 * Builds a self-contained HTML page from the stored rows of a run. The recipe and the heading come
 * from the first row, so the rows passed in should belong to one run. Each camera gets a heading
 * and a table, and each row of that table is a step with its values, curves, expectations and
 * message. Stored JSON is parsed without exceptions, and text that doesn't parse shows up as empty
 * cells instead of stopping the report.
 */
#include "StationReport.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Station.h"

namespace {

using nlohmann::json;

// Covers both kinds of quotes as well, so the result can stand in an attribute or between tags.
// Working byte by byte leaves UTF-8 intact, since the bytes of a multi-byte character never equal
// these ASCII ones.
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// At least two points are required because Curve divides by the number of points less one. Shorter
// or mixed arrays are printed as text.
bool IsSeries(const json& value)
{
    return value.is_array() && value.size() >= 2 &&
           std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); });
}

// A line through the points, scaled into the box, with the lowest and highest value marked.
std::string Curve(const std::string& name, const json& series)
{
    constexpr double kWidth = 480, kHeight = 160, kMargin = 24;
    double lo = series[0].get<double>(), hi = lo;
    for (const json& v : series) {
        lo = std::min(lo, v.get<double>());
        hi = std::max(hi, v.get<double>());
    }
    // A flat series would divide by zero; with a span of 1 its points all lie on the bottom edge
    // of the frame.
    const double span = hi > lo ? hi - lo : 1;
    std::string points;
    char point[64];
    for (size_t k = 0; k < series.size(); ++k) {
        // Spreads the points evenly over the inner width of 432: three points land at x = 24, 240
        // and 456.
        const double x =
            kMargin + (kWidth - 2 * kMargin) * static_cast<double>(k) / static_cast<double>(series.size() - 1);
        // SVG's y grows downwards, so the value is subtracted from the bottom edge: the lowest
        // lands at y = 136 and the highest at y = 24.
        const double y = kHeight - kMargin - (kHeight - 2 * kMargin) * (series[k].get<double>() - lo) / span;
        std::snprintf(point, sizeof point, "%.1f,%.1f ", x, y);
        points += point;
    }
    char frame[512];
    std::snprintf(frame, sizeof frame,
                  "<svg class=\"curve\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">"
                  "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"#fafafa\" stroke=\"#bbb\"/>"
                  "<text x=\"%.0f\" y=\"14\" text-anchor=\"middle\">%s</text><text x=\"4\" y=\"%.0f\">%g</text>"
                  "<text x=\"4\" y=\"%.0f\">%g</text>",
                  kWidth, kHeight, kWidth, kHeight, kMargin, kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin,
                  kWidth / 2, Escape(name).c_str(), kMargin - 4, hi, kHeight - 6, lo);
    return std::string(frame) + "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1.5\" points=\"" + points +
           "\"/></svg>";
}

// The recipe's expectations of step `index`, as it wrote them.
json ExpectOf(const json& recipe, int index)
{
    // Also covers a stored recipe that didn't parse, and a step index beyond its list; both give
    // no expectations.
    if (!recipe.is_object() || !recipe.contains("steps") || !recipe["steps"].is_array() ||
        index >= static_cast<int>(recipe["steps"].size()))
        return json::object();
    const json& step = recipe["steps"][static_cast<size_t>(index)];
    return step.is_object() && step.contains("expect") ? step["expect"] : json::object();
}

// Stopped, port and unknown verdicts are all coloured as failures; the caption tells them apart.
const char* VerdictClass(const std::string& verdict) { return verdict == "pass" ? "pass" : "fail"; }

}  // namespace

std::string StationReportHtml(const std::vector<ResultRow>& rows)
{
    // The emptiness test has to come first, since front() of an empty vector is undefined.
    const json recipe = rows.empty() ? json() : json::parse(rows.front().recipe, nullptr, false);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>产线测试报告</title><style>"
        "body{font-family:'Noto Sans CJK SC','WenQuanYi Micro Hei',sans-serif;margin:24px;color:#222}"
        "table{border-collapse:collapse;margin:8px 0 24px}td,th{border:1px solid #ccc;padding:3px 8px;"
        "text-align:left;vertical-align:top}th{background:#eee}.pass{color:#1b7f2a;font-weight:bold}"
        ".fail{color:#c0161d;font-weight:bold}td.limit-failed{background:#fde2e2;color:#c0161d;font-weight:bold}"
        "svg.curve{display:block;margin:4px 0}svg text{font-size:11px;fill:#555}</style></head><body>\n";
    if (rows.empty())
        return html + "<p>没有结果。</p></body></html>\n";
    const ResultRow& first = rows.front();
    html += "<h1>产线测试报告</h1><p>配方 " + Escape(first.recipeName) + " (" + Escape(first.recipeHash) + ")，工位 " +
            Escape(first.station) + "，操作员 " + Escape(first.operatorName) + "，" + Escape(first.runStart) + " – " +
            Escape(first.runEnd) + " (UTC)</p>\n";
    // Stands for "no table open yet", which works as long as real camera ids aren't negative.
    int64_t camera = -1;
    for (const ResultRow& row : rows) {
        // A change of id starts a new section, so a camera's rows must be adjacent; if they were
        // interleaved, the same camera would get several tables.
        if (row.camera != camera) {
            if (camera >= 0)
                html += "</table>\n";
            camera = row.camera;
            html += "<h2>" + Escape(row.port) + " " + Escape(row.label) + " <span class=\"" +
                    VerdictClass(row.cameraVerdict) + "\">" + VerdictCaption(row.cameraVerdict) + "</span></h2>\n" +
                    "<p>" + Escape(row.device) +
                    "</p><table><tr><th>#</th><th>步骤</th><th>结果</th>"
                    "<th>数值</th><th>期望</th><th>说明</th></tr>\n";
        }
        const StepRecord& s = row.stepRecord;
        const json values = json::parse(s.values, nullptr, false);
        const json failures = json::parse(s.failures, nullptr, false);
        const json expect = ExpectOf(recipe, s.stepIndex);
        std::string cells, curves;
        // Kept in a named variable because items() refers to the object it was called on, and a
        // temporary would be gone before the loop body ran.
        const json shown = values.is_object() ? values : json::object();
        for (const auto& [key, value] : shown.items()) {
            // Series go to curves, which are placed after the plain values in the same cell,
            // whatever their order among the keys.
            if (IsSeries(value)) {
                curves += Curve(key, value);
                continue;
            }
            // Failures is a JSON array of key names, so the key is compared with its elements as a
            // string.
            const bool failed =
                failures.is_array() && std::find(failures.begin(), failures.end(), key) != failures.end();
            cells += std::string("<div") + (failed ? " class=\"fail\"" : "") + ">" + Escape(key) + " = " +
                     Escape(value.dump()) + "</div>";
        }
        std::string expected;
        // An unmet key is marked here too. This is where a key missing from the values becomes
        // visible, since it has no line of its own among them.
        for (const auto& [key, value] : expect.items()) {
            const bool failed =
                failures.is_array() && std::find(failures.begin(), failures.end(), key) != failures.end();
            expected += std::string("<div") + (failed ? " class=\"fail\"" : "") + ">" + Escape(key) + " " +
                        Escape(value.dump()) + "</div>";
        }
        // Marks the expectation cell only for unmet keys. A step that failed by its exit code
        // alone has an empty list, so the verdict cell shows the failure and this one stays plain.
        const bool limitFailed = failures.is_array() && !failures.empty();
        html += "<tr><td>" + std::to_string(s.stepIndex + 1) + "</td><td>" + Escape(s.step) + "</td><td class=\"" +
                VerdictClass(s.verdict) + "\">" + VerdictCaption(s.verdict) + "</td><td>" + cells + curves +
                "</td><td" + (limitFailed ? " class=\"limit-failed\"" : "") + ">" + expected + "</td><td>" +
                Escape(s.message) + "</td></tr>\n";
    }
    // Closes the last camera's table; one is sure to be open, because the empty case returned
    // earlier.
    return html + "</table>\n</body></html>\n";
}
