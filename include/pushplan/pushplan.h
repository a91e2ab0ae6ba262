// The whole public interface of pushplan: problems and their JSON documents,
// solving, writing the answer document, checking plans and the lifelong
// warehouse's step function. Link
// pushplan::pushplan; nothing else is needed.
#pragma once

#include "pushplan/check.h"
#include "pushplan/lifelong.h"
#include "pushplan/problem.h"
#include "pushplan/solve.h"
