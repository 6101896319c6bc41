// CustomPercentRandom: a weighted draw. Index i wins with the chance weight i / total; -1 when
// no weight is positive. Negative weights count as 0 (they would otherwise shrink the total and
// skew every other chance).
//   int k = CustomPercentRandom({50, 30, 20});   // 0 half the time, 1 three tenths, 2 a fifth
#pragma once

#include <vector>

namespace vorn {

int CustomPercentRandom(const std::vector<int>& allRate);

}  // namespace vorn
