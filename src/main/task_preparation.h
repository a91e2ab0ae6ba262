// Task preparation: turns the parsed tasks into the task list (robot i is the
// i-th task) and checks that the input lies inside the planning model: every
// coordinate array holds two numbers and, when there are tasks, the grid has
// rows, no row is shorter than the first and the push horizon 6*H*W fits in
// 32 bits. A violation comes back as a message naming what and where.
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
