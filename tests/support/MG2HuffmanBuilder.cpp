/*
 * Derives code lengths from symbol frequencies, then turns them into canonical codes. The tree
 * serves only to find each symbol's depth; its own bit patterns are never used. Symbols are listed
 * by length and then by value, and assignCanonicalCodes numbers them in that order.
 */
#include "MG2HuffmanBuilder.h"

#include <algorithm>
#include <queue>
#include <stdexcept>

namespace MG2Test {

namespace {

constexpr uint32_t kLongest = 16;

// Code lengths of a plain Huffman code; 0 for unused symbols.
std::vector<uint32_t> huffmanLengths(const std::vector<uint64_t> &frequencies) {
  struct Node {
    uint64_t weight;
    int index;
  };
  // Puts the lightest node on top of the queue; equal weights go by lower index, so the same
  // frequencies always give the same lengths.
  const auto heavier = [](const Node &a, const Node &b) {
    return a.weight > b.weight || (a.weight == b.weight && a.index > b.index);
  };
  std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
  // 256 leaves and at most 255 joined nodes fit in 512 entries; -1 marks a root.
  std::vector<int> parent(512, -1);
  int next = 256;
  for (int s = 0; s < 256; ++s) {
    if (frequencies[s] != 0) queue.push(Node{frequencies[s], s});
  }
  while (queue.size() > 1) {
    const Node a = queue.top();
    queue.pop();
    const Node b = queue.top();
    queue.pop();
    parent[a.index] = parent[b.index] = next;
    queue.push(Node{a.weight + b.weight, next++});
  }
  std::vector<uint32_t> lengths(256, 0);
  for (int s = 0; s < 256; ++s) {
    if (frequencies[s] == 0) continue;
    uint32_t depth = 0;
    for (int node = s; parent[node] >= 0; node = parent[node]) ++depth;
    // A lone symbol is its own root at depth 0, yet it needs one bit to be written.
    lengths[s] = std::max<uint32_t>(depth, 1);
  }
  return lengths;
}

}  // namespace

MG2HuffmanCode buildHuffmanCode(const std::vector<uint64_t> &frequencies) {
  std::vector<uint64_t> weights = frequencies;
  weights.resize(256, 0);
  std::vector<uint32_t> lengths = huffmanLengths(weights);
  // Flattening the weights shortens the longest codes; a code of at most 256 symbols of equal
  // weight needs 8 bits.
  while (*std::max_element(lengths.begin(), lengths.end()) > kLongest) {
    // Rounding up keeps a used symbol at 1 or more, so it never loses its code: 5 becomes 3, 2,
    // then 1.
    for (uint64_t &w : weights) w = w == 0 ? 0 : (w + 1) / 2;
    lengths = huffmanLengths(weights);
  }
  MG2HuffmanCode code;
  for (uint32_t length = 1; length <= kLongest; ++length) {
    for (int s = 0; s < 256; ++s) {
      if (lengths[s] != length) continue;
      ++code.counts[length - 1];
      code.symbols.push_back(uint8_t(s));
    }
  }
  if (code.symbols.empty()) throw std::invalid_argument("no symbols");
  assignCanonicalCodes(code);
  return code;
}

void assignCanonicalCodes(MG2HuffmanCode &code) {
  uint32_t value = 0;
  size_t k = 0;
  // Doubling the value at each new length keeps codes prefix-free: counts of 1 and 2 for lengths 1
  // and 2 give 0, 10 and 11.
  for (uint32_t length = 1; length <= kLongest; ++length, value <<= 1) {
    for (uint32_t i = 0; i < code.counts[length - 1]; ++i, ++value) {
      const uint8_t symbol = code.symbols.at(k++);
      code.codes[symbol] = value;
      code.lengths[symbol] = uint8_t(length);
    }
  }
}

}  // namespace MG2Test
