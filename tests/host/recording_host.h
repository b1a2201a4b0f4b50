// recording_host.h: a HostFunctionTable whose every position records its
// call as one readable line, with scripted out-parameters, and a checker of
// begin/end pairs over what was recorded. Used by the tests and by zavdump;
// it needs nothing beyond the standard library.
#ifndef ZAV_RECORDING_HOST_H
#define ZAV_RECORDING_HOST_H

#include <cstdint>
#include <string>
#include <vector>

#include "host.h"

namespace zavhost {

// What the host answers through out-parameters and HostPutBreak.
struct HostScript {
  // HostGetCharBuffer hands out a buffer of the asked size (else NULL).
  bool giveCharBuffer = true;
  // String, brush, gradient and reference ids are written (each kind counts
  // from 1); when false the out-parameters are left as they are.
  bool writeIds = true;
  // Answers of HostPutBreak, one per call in order; 0 once used up.
  std::vector<uint32_t> breakAnswers;
};

// One begin or end of a pair, as the pair checker sees it.
struct PairEvent {
  enum Kind { kObject, kReference, kTable, kFontTable, kColorList, kAlphaList };
  Kind kind;
  bool begin;
  uint32_t code;   // object code (objects only)
  uint32_t id;     // object id (objects only); 0xFFFFFFFF on an end matches any
  size_t line;     // index of the call's line
};

// Receives each line as soon as it is made (see RecordingHost::SetLineSink).
using LineSink = void (*)(void* context, const std::string& line);

// The pair checker's running state: fed each begin and end as it happens, it
// keeps only the pairs still open and the first fault, so that a streamed
// trace is checked in constant memory per nesting level.
class PairState {
 public:
  void Feed(const PairEvent& e);
  // "" when sound so far and nothing is open, else the fault or the pairs
  // left open (CheckPairs).
  std::string Answer() const;
  void Reset();

 private:
  std::vector<PairEvent> open_;
  std::string fault_;
};

class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // The table to hand to the library: every position set, both contexts
  // pointing at this recorder (a call with other contexts is flagged).
  HostFunctionTable* table() { return &table_; }
  void* context1() const { return table_.context1; }
  void* context2() const { return table_.context2; }

  HostScript script;

  // Streams every line to sink as it is made instead of keeping it (NULL:
  // keep lines again). While a sink is set lines() and pairs() stay empty;
  // CheckPairs works either way.
  void SetLineSink(LineSink sink, void* context) {
    sink_ = sink;
    sinkContext_ = context;
  }

  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<PairEvent>& pairs() const { return pairs_; }
  const PairState& pairState() const { return pairState_; }
  // Lines made since construction or Clear, streamed or kept.
  size_t lineCount() const { return lineCount_; }
  // The lines joined, each ending with a newline.
  std::string Trace() const;
  // Forgets the recorded calls and restarts the id counters and the break
  // script position; the script itself stays.
  void Clear();

  // Used by the position functions.
  void Record(std::string line) {
    ++lineCount_;
    if (sink_)
      sink_(sinkContext_, line);
    else
      lines_.push_back(std::move(line));
  }
  void Pair(PairEvent::Kind kind, bool begin, uint32_t code = 0, uint32_t id = 0);
  uint32_t NextBreakAnswer();
  uint32_t NextId(int kind) { return ++ids_[kind]; }
  char16_t* CharBuffer(uint32_t count);
  const std::vector<char16_t>& charBuffer() const { return charBuffer_; }
  bool charBufferGiven() const { return charBufferGiven_; }

 private:
  HostFunctionTable table_;
  std::vector<std::string> lines_;
  std::vector<PairEvent> pairs_;
  PairState pairState_;
  size_t lineCount_ = 0;
  LineSink sink_ = nullptr;
  void* sinkContext_ = nullptr;
  std::vector<char16_t> charBuffer_;
  bool charBufferGiven_ = false;
  size_t breakIndex_ = 0;
  uint32_t ids_[4] = {0, 0, 0, 0};
};

// Id kinds of RecordingHost::NextId.
enum { kIdString = 0, kIdBrush = 1, kIdGradient = 2, kIdReference = 3 };

// The name of a position: the table's field name, "Slot<n>" for positions
// the library does not call.
const char* PositionName(unsigned position);

// Checks that every begin has its end, in nesting order. Answers "" when the
// pairs are sound, else a description of the first crossed pair or of the
// pairs left open.
std::string CheckPairs(const RecordingHost& host);

// UTF-16 text as a quoted UTF-8 string with escapes for quotes, backslashes,
// control characters and unpaired surrogates.
std::string QuoteUtf16(const char16_t* text, size_t units);

}  // namespace zavhost

#endif
