#include "planner/planner.h"
std::optional<Path> solve_single(const CellMap&, Cell, std::optional<Cell>, Cell, std::span<const Constraint>, SolveBuffers&) { return std::nullopt; }
