/*
 * Writes a run as text in two forms, a JSON document and a comma-separated row. Both take their
 * timing figures from time_figures and format seconds through one helper, so the same log gives
 * the same digits in either.
 */
#include "lifelong/run_log.h"

#include <cstdio>

namespace {

// Six decimals without an exponent: 0.25 becomes 0.250000, and a time under half a microsecond
// reads 0.000000. The buffer leaves 24 characters for the sign and whole part.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// `steps` counts the timed steps. The document's own `steps` list has one row more once finish_run
// has recorded the closing state: 100 steps give 101 rows.
std::string figures_object(const LifelongLog& log) {
  const TimeFigures times = time_figures(log.step_seconds);
  std::string text = "{\"steps\":";
  text += std::to_string(log.step_seconds.size());
  text += ",\"tasks_revealed\":" + std::to_string(log.revealed);
  text += ",\"tasks_finished\":" + std::to_string(log.finished);
  text += ",\"tasks_skipped\":" + std::to_string(log.skipped);
  text += ",\"robots_left_waiting\":" + std::to_string(log.robots_left_waiting);
  text += ",\"step_seconds\":{\"median\":" + number(times.median);
  text += ",\"p99\":" + number(times.p99);
  text += ",\"max\":" + number(times.max);
  text += "},\"preprocessing_seconds\":" + number(log.preprocessing_seconds);
  text += "}";
  return text;
}

}  // namespace

std::string log_document(const LifelongLog& log) {
  std::string text = "{\"lifelong\":1,\"height\":";
  text += std::to_string(log.height);
  text += ",\"width\":" + std::to_string(log.width);
  text += ",\"robots\":" + std::to_string(log.robots);
  text += ",\"steps\":[";
  const size_t row = log.robots * 2;
  // The flat list is cut every `row` numbers: with 3 robots, rows start at 0, 6, 12. Without
  // robots the list is empty, so the loop does not run with a stride of 0.
  for (size_t at = 0; at < log.states.size(); at += row) {
    text += at == 0 ? "[" : ",\n[";
    for (size_t i = 0; i < row; ++i) {
      if (i) text += ',';
      text += std::to_string(log.states[at + i]);
    }
    text += ']';
  }
  text += "],\n\"events\":[";
  for (size_t i = 0; i < log.events.size(); ++i) {
    const Event& event = log.events[i];
    if (i) text += ",\n";
    text += '[';
    text += std::to_string(event.step);
    text += ",\"";
    text += event_name(event.kind);
    text += "\",";
    text += std::to_string(event.task);
    text += ',';
    text += std::to_string(event.robot);
    text += ']';
  }
  text += "],\n\"figures\":";
  text += figures_object(log);
  text += "}\n";
  return text;
}

std::string lifelong_stats_header() {
  return "instance,planner,robots,steps,tasks_revealed,tasks_finished,tasks_skipped,step_median_seconds,"
         "step_p99_seconds,step_max_seconds,robots_left_waiting,preprocessing_seconds\n";
}

std::string lifelong_stats_row(const std::string& instance, const std::string& planner, const LifelongLog& log) {
  const TimeFigures times = time_figures(log.step_seconds);
  std::string row = instance;
  row += ',';
  row += planner;
  // The values here and below must keep the column order of lifelong_stats_header; the casts give
  // the list one type.
  for (const uint64_t value : {static_cast<uint64_t>(log.robots), static_cast<uint64_t>(log.step_seconds.size()),
                               log.revealed, log.finished, log.skipped}) {
    row += ',';
    row += std::to_string(value);
  }
  for (const double value : {times.median, times.p99, times.max}) {
    row += ',';
    row += number(value);
  }
  row += ',';
  row += std::to_string(log.robots_left_waiting);
  row += ',';
  row += number(log.preprocessing_seconds);
  row += '\n';
  return row;
}
