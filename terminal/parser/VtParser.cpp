#include "terminal/parser/VtParser.h"

namespace qv {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1A;
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}
bool isPrivateMarker(std::uint8_t byte) {
  return byte >= '<' && byte <= '?';
}
bool isParamByte(std::uint8_t byte) {
  return (byte >= '0' && byte <= '9') || byte == ':' || byte == ';';
}

}  // namespace

void VtParser::feed(std::uint8_t byte, VtHandler& handler) {
  if (state_ == kOscString || state_ == kIgnoredString) {
    feedString(byte, handler);
  } else {
    feedSequence(byte, handler);
  }
}

void VtParser::feedString(std::uint8_t byte, VtHandler& handler) {
  if (stringEsc_) {
    stringEsc_ = false;
    endString(handler);
    if (byte == '\\') return;  // ESC \ is the string terminator
    // ESC with any other byte ends the string too; that byte then continues an escape sequence.
    clearSequence();
    state_ = kEscape;
    feedSequence(byte, handler);
    return;
  }
  if (byte == kEsc) {
    stringEsc_ = true;
    return;
  }
  if (byte == kBel) {
    endString(handler);
    return;
  }
  if (state_ == kOscString) feedOscText(byte);
}

void VtParser::endString(VtHandler& handler) {
  if (state_ == kOscString && !oscOverflow_) handler.oscDispatch(VtText{oscText_.data(), oscText_.size()});
  oscText_.clear();
  oscOverflow_ = false;
  utf8Pending_ = 0;
  state_ = kGround;
}

void VtParser::feedOscText(std::uint8_t byte) {
  if (isContinuation(byte) && utf8Pending_ > 0) {
    char32_t codepoint = 0;
    if (continueUtf8(byte, codepoint)) appendOsc(codepoint);
    return;
  }
  if (byte >= 0x20 && byte <= 0x7E) {
    utf8Pending_ = 0;
    appendOsc(byte);
    return;
  }
  if (!startUtf8(byte)) utf8Pending_ = 0;  // CAN and SUB are dropped here too: they do not end a string
}

void VtParser::appendOsc(char32_t codepoint) {
  if (oscText_.size() < kMaxOscText) {
    oscText_.push_back(codepoint);
  } else {
    oscOverflow_ = true;
  }
}

void VtParser::feedSequence(std::uint8_t byte, VtHandler& handler) {
  if (byte == kEsc) {
    if (utf8Pending_ > 0) {
      utf8Pending_ = 0;
      handler.print(kReplacement);
    }
    clearSequence();
    state_ = kEscape;
    return;
  }
  if (byte == kCan || byte == kSub) {
    utf8Pending_ = 0;
    state_ = kGround;
    return;
  }
  switch (state_) {
    case kGround:
      feedGround(byte, handler);
      break;
    case kEscape:
      feedEscape(byte, handler);
      break;
    case kEscapeIntermediate:
      feedEscapeIntermediate(byte, handler);
      break;
    case kCsiEntry:
    case kCsiParam:
      feedCsi(byte, handler);
      break;
    case kCsiIntermediate:
      feedCsiIntermediate(byte, handler);
      break;
    default:
      feedCsiIgnore(byte, handler);
      break;
  }
}

void VtParser::feedGround(std::uint8_t byte, VtHandler& handler) {
  if (utf8Pending_ > 0) {
    if (isContinuation(byte)) {
      char32_t codepoint = 0;
      if (continueUtf8(byte, codepoint)) handler.print(codepoint);
      return;
    }
    utf8Pending_ = 0;
    handler.print(kReplacement);
  }
  if (byte >= 0x20 && byte <= 0x7E) {
    handler.print(byte);
  } else if (byte < 0x20) {
    handler.execute(byte);
  } else if (byte != 0x7F && !startUtf8(byte)) {
    handler.print(kReplacement);
  }
}

void VtParser::feedEscape(std::uint8_t byte, VtHandler& handler) {
  if (byte < 0x20) {
    handler.execute(byte);
  } else if (byte <= 0x2F) {
    intermediates_[0] = byte;
    intermediateCount_ = 1;
    state_ = kEscapeIntermediate;
  } else if (byte == '[') {
    state_ = kCsiEntry;
  } else if (byte == ']') {
    oscText_.clear();
    oscOverflow_ = false;
    utf8Pending_ = 0;
    state_ = kOscString;
  } else if (byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
    state_ = kIgnoredString;
  } else if (byte <= 0x7E) {
    state_ = kGround;
    handler.escDispatch(VtBytes{}, byte);
  } else {
    state_ = kGround;
  }
}

void VtParser::feedEscapeIntermediate(std::uint8_t byte, VtHandler& handler) {
  if (byte < 0x20) {
    handler.execute(byte);
  } else if (byte <= 0x2F) {
    storeIntermediate(byte);
  } else if (byte <= 0x7E) {
    state_ = kGround;
    handler.escDispatch(VtBytes{intermediates_.data(), intermediateCount_}, byte);
  } else {
    state_ = kGround;
  }
}

void VtParser::feedCsi(std::uint8_t byte, VtHandler& handler) {
  if (byte < 0x20) {
    handler.execute(byte);
  } else if (isParamByte(byte)) {
    paramByte(byte);
    state_ = kCsiParam;
  } else if (isPrivateMarker(byte)) {
    if (state_ == kCsiEntry) {
      privateMarker_ = byte;
      state_ = kCsiParam;
    } else {
      state_ = kCsiIgnore;
    }
  } else if (byte <= 0x2F) {
    intermediates_[0] = byte;
    intermediateCount_ = 1;
    state_ = kCsiIntermediate;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    dispatchCsi(byte, handler);
  } else {
    state_ = kCsiIgnore;
  }
}

void VtParser::feedCsiIntermediate(std::uint8_t byte, VtHandler& handler) {
  if (byte < 0x20) {
    handler.execute(byte);
  } else if (byte <= 0x2F) {
    storeIntermediate(byte);
  } else if (byte >= 0x40 && byte <= 0x7E) {
    dispatchCsi(byte, handler);
  } else {
    state_ = kCsiIgnore;
  }
}

void VtParser::feedCsiIgnore(std::uint8_t byte, VtHandler& handler) {
  if (byte < 0x20) {
    handler.execute(byte);
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = kGround;
  }
}

void VtParser::paramByte(std::uint8_t byte) {
  if (paramCount_ == 0) {
    params_[0] = 0;
    paramCount_ = 1;
  }
  if (byte == ';' || byte == ':') {
    if (paramCount_ == kMaxParams) {
      paramOverflow_ = true;
      return;
    }
    if (byte == ':') subParamMask_ = static_cast<std::uint16_t>(subParamMask_ | (1U << paramCount_));
    params_[paramCount_] = 0;
    ++paramCount_;
    return;
  }
  if (paramOverflow_) return;
  std::uint16_t& value = params_[paramCount_ - 1];
  const std::uint32_t next = static_cast<std::uint32_t>(value) * 10 + static_cast<std::uint32_t>(byte - '0');
  value = static_cast<std::uint16_t>(next > kMaxParamValue ? kMaxParamValue : next);
}

void VtParser::storeIntermediate(std::uint8_t byte) {
  if (intermediateCount_ < kMaxIntermediates) intermediates_[intermediateCount_++] = byte;
}

void VtParser::dispatchCsi(std::uint8_t finalByte, VtHandler& handler) {
  state_ = kGround;
  const VtParams params{params_.data(), paramCount_, subParamMask_};
  handler.csiDispatch(params, privateMarker_, VtBytes{intermediates_.data(), intermediateCount_}, finalByte);
}

void VtParser::clearSequence() {
  paramCount_ = 0;
  subParamMask_ = 0;
  paramOverflow_ = false;
  privateMarker_ = 0;
  intermediateCount_ = 0;
}

bool VtParser::startUtf8(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Value_ = byte & 0x1FU;
    utf8Pending_ = 1;
    utf8Min_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Value_ = byte & 0x0FU;
    utf8Pending_ = 2;
    utf8Min_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Value_ = byte & 0x07U;
    utf8Pending_ = 3;
    utf8Min_ = 0x10000;
  } else {
    return false;
  }
  return true;
}

bool VtParser::continueUtf8(std::uint8_t byte, char32_t& out) {
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3FU);
  if (--utf8Pending_ > 0) return false;
  const bool invalid =
      utf8Value_ < utf8Min_ || (utf8Value_ >= 0xD800 && utf8Value_ <= 0xDFFF) || utf8Value_ > 0x10FFFF;
  out = invalid ? kReplacement : static_cast<char32_t>(utf8Value_);
  return true;
}

}  // namespace qv
