// The written forms of a lifelong run: the log document (every executed
// step, the events, the figures) and the one row of lifelong figures for a
// statistics file. Steps are written as cell indices row * width + column,
// -1 for a robot without a package on the map.
#pragma once

#include <string>

#include "lifelong/lifelong.h"

// {"lifelong":1,"height":H,"width":W,"robots":N,"steps":[[r0,p0,r1,p1,...],...],
//  "events":[[step,"kind",task,robot],...],"figures":{...}}
std::string log_document(const LifelongLog& log);

// The header of the lifelong statistics row and one row, both ending in a line feed.
std::string lifelong_stats_header();
std::string lifelong_stats_row(const std::string& instance, const std::string& planner, const LifelongLog& log);
