// The class library stand-in: strings, the tokenizer, the checked array and
// the hash map, the map checked against std::unordered_map.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "tqcore.h"

namespace {

using qel::WString;

// Exercises the strings, tokenizer, checked array and hash map on their own, without the VML code.
// Strings matter to the map twice, through their hash code and through comparison by text, so the
// map tests use distinct strings with equal hash codes to force long chains. The map holds
// pointers to keys that the tests own, and Put tells by its result whether it kept the new
// pointer. A last test runs the same random writes through std::unordered_map and compares the
// contents.
TEST(TqString, ConstructsComparesAppendsAndHashes) {
  const char16_t units[] = {u'a', 0, u'b'};
  EXPECT_EQ(WString(units, 3).Length(), 3u);  // a counted string keeps its NUL
  EXPECT_EQ(WString(u"ab").Length(), 2u);
  // The cast picks the overload, as a bare nullptr would fit both the 8-bit and the 16-bit
  // constructor.
  EXPECT_TRUE(WString(static_cast<const char16_t*>(nullptr)).IsEmpty());
  EXPECT_TRUE(WString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_EQ(WString("caf\xE9"), WString(u"caf\u00E9"));  // 8-bit text is Latin-1

  EXPECT_EQ(WString(u"abc").Compare(WString(u"abd")), -1);
  EXPECT_EQ(WString(u"abd").Compare(WString(u"abc")), 1);
  EXPECT_EQ(WString(u"ab").Compare(WString(u"abc")), -1);
  EXPECT_EQ(WString(u"\uFFFF").Compare(WString(u"a")), 1);  // units compare unsigned
  EXPECT_NE(WString(u"a"), WString(u"A"));

  WString s(u"_x");
  // Append returns the string, so calls can be chained; the count of 1 takes the "t" and leaves
  // the ";".
  s.Append(WString(u"0000")).Append(u"t;", 1);
  EXPECT_EQ(s, WString(u"_x0000t"));
  EXPECT_EQ(s.Data()[s.Length()], 0);

  EXPECT_EQ(WString().HashCode(), 0u);
  EXPECT_EQ(WString(u"a").HashCode(), 97u);
  EXPECT_EQ(WString(u"Aa").HashCode(), WString(u"BB").HashCode());  // 65*31+97 = 66*31+66
  // An index equal to the length is refused by At, although Data() does have a terminating NUL
  // there.
  EXPECT_THROW(WString(u"ab").At(2), qel::Exception);
  EXPECT_EQ(WString(u"ab").At(1), u'b');
}

TEST(TqTokenizer, SplitsWithAndWithoutDelimiterTokens) {
  struct Case {
    const char16_t* text;
    bool returnDelimiters;
    std::vector<std::u16string> tokens;
  };
  const Case cases[] = {
      {u"1in,,\"2pt\"", true, {u"1in", u",", u",", u"\"", u"2pt", u"\""}},
      {u"1in,,\"2pt\"", false, {u"1in", u"2pt"}},
      {u",", true, {u","}},
      {u",,", false, {}},
      {u"", true, {}},
      {u"a", false, {u"a"}},
  };
  for (const Case& c : cases) {
    // The second string is a set of single delimiters, not a separator to match whole. When they
    // are returned, each one is its own token, even side by side; when not, runs of them vanish
    // and no empty tokens appear.
    qel::WStringTokenizer t(WString(c.text), WString(u",\""), c.returnDelimiters);
    std::vector<std::u16string> got;
    while (t.HasMoreTokens()) {
      const WString token = t.NextToken();
      got.emplace_back(token.Data(), token.Length());
    }
    EXPECT_EQ(got, c.tokens) << static_cast<int>(c.returnDelimiters);
    EXPECT_THROW(t.NextToken(), qel::Exception);
  }
}

TEST(TqArray, ChecksItsIndex) {
  qel::Array<int> a;
  EXPECT_THROW(a.At(0), qel::Exception);
  a.Add(7);
  EXPECT_EQ(a.At(0), 7);
  // Written as a try block because EXPECT_THROW checks the type alone, and the code has to be read
  // as well.
  try {
    a.At(1);
    FAIL();
  } catch (const qel::Exception& e) {
    EXPECT_EQ(e.code(), qel::Exception::kIndexOutOfBounds);
  }
}

// Requests are rounded up to a power of two between 32 and 65536: 33 gives 64, and 1 << 30 is held
// at the upper bound.
TEST(TqHashMap, BucketCountIsRoundedAndBounded) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, 32}, {1, 32}, {33, 64}, {128, 128}, {129, 256}, {65536, 65536}, {1u << 30, 65536}};
  for (const auto& [requested, buckets] : cases) {
    EXPECT_EQ((qel::FastHashMap<uint32_t, unsigned long>(requested).BucketCount()), buckets)
        << requested;
  }
  // The table doubles when half full: 64 entries in 128 buckets make 256.
  qel::FastHashMap<uint32_t, unsigned long> m(128);
  for (uint32_t k = 1; k < 64; ++k) m.Put(k, k);
  EXPECT_EQ(m.BucketCount(), 128u);
  m.Put(64, 64);
  EXPECT_EQ(m.BucketCount(), 256u);
}

// Keys made of "Aa" and "BB" blocks all share one hash code, so they all
// land in one bucket and its chain.
std::u16string CollidingKey(uint32_t n, uint32_t blocks) {
  std::u16string s;
  // Bit b of n picks block b, lowest first: n = 5 with six blocks gives BB, Aa, BB and three times
  // Aa. Different n below 2^blocks give different texts.
  for (uint32_t b = 0; b < blocks; ++b) s += (n >> b) & 1 ? u"BB" : u"Aa";
  return s;
}

TEST(TqHashMap, CollidingKeysKeepInsertionOrderAndTheFirstKey) {
  using Map = qel::FastHashMap<const WString*, unsigned long>;
  // Declared before the map, so the keys it points to are destroyed after it.
  std::vector<std::unique_ptr<WString>> keys;
  Map m;
  for (uint32_t n = 0; n < 40; ++n) {
    keys.push_back(std::make_unique<WString>(CollidingKey(n, 6).c_str()));
    // Values start at 1 because Get answers 0 for a key that is absent.
    EXPECT_TRUE(m.Put(keys.back().get(), n + 1));
  }
  qel::Array<const WString*> order;
  EXPECT_EQ(m.Keys(&order, 1000), 40u);
  for (uint32_t n = 0; n < 40; ++n) EXPECT_EQ(order.At(n), keys[n].get()) << n;
  qel::Array<const WString*> some;
  EXPECT_EQ(m.Keys(&some, 3), 3u);

  // A second key of equal text replaces the value and the map keeps the
  // key stored first.
  WString again(CollidingKey(5, 6).c_str());
  EXPECT_FALSE(m.Put(&again, 99));
  EXPECT_EQ(m.Get(&again), 99u);
  qel::Array<const WString*> after;
  m.Keys(&after, 1000);
  EXPECT_EQ(after.At(5), keys[5].get());
  WString absent(CollidingKey(63, 6).c_str());
  EXPECT_EQ(m.Get(&absent), 0u);
}

TEST(TqHashMap, AgreesWithUnorderedMap) {
  // The seed is fixed, so a failure comes back with the same keys on the next run.
  std::mt19937 rng(22);
  using Map = qel::FastHashMap<const WString*, unsigned long>;
  Map m;
  std::unordered_map<std::u16string, unsigned long> model;
  std::vector<std::unique_ptr<WString>> owned;
  for (uint32_t step = 0; step < 20000; ++step) {
    // Half the keys collide with each other, half are short random names.
    std::u16string text = step % 2 ? CollidingKey(rng() % 4096, 12)
                                   : u"_x0000_s" + std::u16string(1, u'0' + rng() % 10) +
                                         std::u16string(1, u'A' + rng() % 26);
    const unsigned long value = step + 1;
    auto key = std::make_unique<WString>(text.c_str());
    // When Put answers false the map still points to the earlier key, so the new one may be freed
    // here; when it answers true the key must live on.
    if (m.Put(key.get(), value)) owned.push_back(std::move(key));
    model[text] = value;
  }
  EXPECT_EQ(m.Size(), model.size());
  for (const auto& [text, value] : model) {
    // A new string with the same text, so the lookup has to go by content and not by pointer.
    WString k(text.c_str());
    EXPECT_EQ(m.Get(&k), value);
  }
  uint32_t walked = 0;
  m.ForEach([&](const WString* k, unsigned long v) {
    ++walked;
    // at() throws for a key the model does not have; with the count below, this shows that the
    // walk neither invents nor drops entries.
    EXPECT_EQ(model.at(std::u16string(k->Data(), k->Length())), v);
  });
  EXPECT_EQ(walked, model.size());
}

}  // namespace
