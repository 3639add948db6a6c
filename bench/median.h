#pragma once
// The figure every bench reports: the middle of its samples (the upper middle of an even count).
#include <algorithm>
#include <vector>

inline double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}
