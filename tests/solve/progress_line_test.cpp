// The progress line of a long run, for each solver's figures: the library
// reports sums of path lengths, the line sums of costs, one step fewer a robot.
#include <gtest/gtest.h>

#include "solve/solve_run.h"

namespace {

TEST(ProgressLine, SaysWhatEachSolverKnows) {
  struct LineCase {
    const char* name;
    double seconds;
    pushplan::Progress now;
    const char* line;
  };
  const LineCase cases[] = {
      {"fleet, no plan yet",
       2.7,
       {.attempts = 3, .planned = 410, .robots = 500},
       "pushplan-solve: 2 s, attempt 3, 410 of 500 robots planned, best sum of costs none\n"},
      {"fleet, a later order",
       12.0,
       {.attempts = 40, .planned = 500, .robots = 500, .best_path_lengths = 81234},
       "pushplan-solve: 12 s, attempt 40, 500 of 500 robots planned, best sum of costs 80734\n"},
      {"fleet, improving",
       31.5,
       {.attempts = 9210, .planned = 500, .robots = 500, .best_path_lengths = 80900, .accepted = 77},
       "pushplan-solve: 31 s, improving: 9210 neighbourhoods tried, 77 accepted, 500 robots, best sum of costs "
       "80400\n"},
      {"exact",
       1.2,
       {.attempts = 1876, .planned = 5, .robots = 5, .lowest_path_lengths = 695},
       "pushplan-solve: 1 s, 1876 constraint sets examined, 5 robots, no plan cheaper than a sum of costs of "
       "690\n"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(progress_line(c.seconds, c.now), c.line) << c.name;
}

}  // namespace
