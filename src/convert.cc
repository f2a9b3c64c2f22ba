// Copyright 2026 The tovimar Authors.

#include "convert.h"

#include <memory>
#include <sstream>

#include "parse.h"
#include "type.h"
#include "write_pascal.h"

const std::string_view kUnitHead =
    "unit cfgdef;\r\n"
    "\r\n"
    "interface\r\n"
    "\r\n"
    "type znnp = record\r\n"
    "zone, net : word;\r\n"
    "node, point : word;\r\n"
    "end;\r\n"
    "\r\n"
    "type _cfg = record\r\n";

const std::string_view kUnitTail =
    "end;\r\n"
    "\r\n"
    "implementation\r\n"
    "\r\n"
    "end.\r\n";

const size_t kConstOffset = kUnitHead.find("type znnp");

namespace {

constexpr size_t kFlushSize = 1 << 15;

}  // namespace

ConvertResult convert_header(std::istream& in, std::ostream& out,
                             const WarningSink& warn,
                             const IncludeOpener& open_include) {
  ConvertResult result;
  Preprocessor pp(in, open_include, warn);
  DeclParser parser(pp);
  if (!parser.find_head()) {
    result.head_inactive = pp.saw_inactive_head;
    result.lines_read = pp.lines_read;
    return result;
  }
  result.head_found = true;
  pp.in_body = true;

  std::string text;
  text.reserve(kFlushSize * 2);
  text += kUnitHead;
  RecordLayout layout;
  layout.pack = pp.pack;
  long last_line = pp.lines_read;
  const ItemSink sink = [&](RecordItem&& item) {
    write_item(item, 1, -1, text);
    if (text.size() >= kFlushSize) {
      out.write(text.data(), std::streamsize(text.size()));
      text.clear();
    }
  };
  const bool closed = parser.parse_members(layout, sink);
  layout_finish(layout, sink);
  last_line = pp.lines_read;
  if (!closed)
    pp.warn_at(0, last_line,
               "end of input before the closing '}' of struct _cfg; unit "
               "completed");
  text += kUnitTail;
  out.write(text.data(), std::streamsize(text.size()));
  result.const_section = parser.const_section();
  result.lines_read = pp.lines_read;
  return result;
}

std::string convert_string(std::string_view header,
                           std::vector<Warning>* warnings,
                           ConvertResult* result,
                           const std::map<std::string, std::string>& includes) {
  std::istringstream in{std::string(header)};
  std::ostringstream out;
  const IncludeOpener open = [&includes](const std::string& name) {
    IncludeFile f;
    auto it = includes.find(name);
    if (it == includes.end()) {
      f.error = "No such file or directory";
      return f;
    }
    f.stream = std::make_unique<std::istringstream>(it->second);
    f.identity = name;
    return f;
  };
  ConvertResult r = convert_header(
      in, out,
      [&](const Warning& w) {
        if (warnings) warnings->push_back(w);
      },
      open);
  if (result) *result = r;
  std::string unit = out.str();
  if (!unit.empty() && !r.const_section.empty())
    unit.insert(kConstOffset, r.const_section);
  return unit;
}
