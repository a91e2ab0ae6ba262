#pragma once
struct SolveBuffers {};
