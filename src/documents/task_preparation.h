// Task preparation and the grid check, shared by the planner's driver and the
// tools so that both refuse the same problems with the same words: the parsed
// tasks become the task list (robot i is the i-th task) once every coordinate
// array holds two numbers; a grid to plan on has rows, no row shorter than the
// first and a push horizon 6*H*W that fits in 32 bits (callers check it only
// when there are tasks: a run without robots never reads the grid). A violation
// comes back as a message naming what and where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "documents/input.h"
#include "model/task.h"

std::variant<TaskList, std::string> prepare_tasks(std::vector<TaskInput>&& tasks);

// Nothing when the grid can be planned on; otherwise what is wrong with it.
std::optional<std::string> check_grid(const GridRows& grid);

// Nothing when the push horizon 6*H*W of a grid of this size fits in 32 bits.
std::optional<std::string> check_grid_size(uint64_t height, uint64_t width);
