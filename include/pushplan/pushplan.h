// The whole public interface of pushplan: problems and their JSON documents,
// solving, writing the answer document and checking plans. Link
// pushplan::pushplan; nothing else is needed.
#pragma once

#include "pushplan/check.h"
#include "pushplan/problem.h"
#include "pushplan/solve.h"
