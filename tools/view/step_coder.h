// The compact form of a run's step codes for the page: an adaptive binary
// range coder (11-bit probabilities, each moved 1/32 of the way after a bit)
// over the four bits of each code, high bit first, in a tree of 15
// probabilities per context, where the context is the robot's two codes
// before (0 before its first step). Codes are taken step by step, robots in
// ascending number within a step. The page's script decodes it with the same
// model; the coded form is deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `codes` holds robots codes a step, all below 16.
std::vector<uint8_t> code_steps(const std::vector<uint8_t>& codes, size_t robots);
