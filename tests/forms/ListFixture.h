// Lists for the list box's model tests: values drawn with a fixed seed, the
// view of them, and the text the view must equal, made the plain way.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/forms/list/ListText.h"

namespace forms_test {

inline std::vector<int32_t> SomeValues(size_t Count, uint32_t Seed, int32_t Range = 100) {
  std::mt19937 Generator(Seed);
  std::vector<int32_t> V(Count);
  for (auto& X : V) X = static_cast<int32_t>(Generator() % static_cast<uint32_t>(Range));
  return V;
}

// The list text the plain way: Prefix, then "  " and each value.
inline std::string PlainList(const std::string& Prefix, const std::vector<int32_t>& Values) {
  std::string Out = Prefix;
  for (int32_t V : Values) Out += "  " + std::to_string(V);
  return Out;
}

// A view over a copy of Values, its index made in one pass.
inline std::shared_ptr<const forms::TListText> ViewOf(const std::string& Prefix, std::vector<int32_t> Values,
                                                      size_t BlockValues = 64) {
  auto Kept = std::make_shared<const std::vector<int32_t>>(std::move(Values));
  forms::TReadValues Read = [Kept](int64_t From, size_t Count, int32_t* Out) {
    std::copy_n(Kept->data() + From, Count, Out);
  };
  forms::TListIndex Index = forms::TListIndex::Of(Read, static_cast<int64_t>(Kept->size()), BlockValues);
  return std::make_shared<const forms::TListText>(Prefix, std::move(Index), std::move(Read));
}

}  // namespace forms_test
