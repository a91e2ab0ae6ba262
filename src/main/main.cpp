/*
 * Readies descriptors and signals before the run, whose status it returns.
 */
#include "main/run.h"

int main() {
  prepare_process();
  return run_process();
}
