/*
 * Peels option words off the front of a command tail, one at a time, until the first word that is
 * not an option, `--`, an error or the end of the tail. Settings go straight into the caller's
 * options, so those not mentioned keep their earlier values, and words before a faulty one have
 * already taken effect. The views handed back point into the command tail, which must outlive
 * them.
 */
#include "leading_options.h"

#include <charconv>

#include "command_line.h"

namespace tovrik {

namespace {

constexpr std::string_view kJobsLong = "--jobs";
constexpr std::string_view kJobsShort = "-j";

// Digits only, and a count that fits: "+2", "-1", "2x" and "" are refused.
bool ParseJobs(std::string_view value, unsigned& jobs) {
  if (value.empty() || value.front() < '0' || value.front() > '9') return false;
  const auto parsed = std::from_chars(value.data(), value.data() + value.size(), jobs);
  // Both tests are needed: "2x" parses as 2 but stops before the end, and a number too big for
  // unsigned sets ec.
  return parsed.ec == std::errc() && parsed.ptr == value.data() + value.size();
}

}  // namespace

LeadingOptionsError ParseLeadingOptions(std::string_view commandTail, LeadingOptions& options) {
  CommandLineParameters parameters(commandTail);
  for (;;) {
    // Recorded before the word is read, so a word that proves to be no option stays in the
    // template: " -j4 echo a" leaves " echo a", blank included.
    options.TemplateTail = parameters.Rest();
    std::string_view word;
    if (!parameters.Next(word)) return {};
    std::string_view option = word;
    std::string_view value;
    bool valueGiven = false;
    if (word == "--crlf") {
      options.LineEnds = ListLineEnds::CrLfOrLf;
      continue;
    }
    if (word == "--lf") {
      options.LineEnds = ListLineEnds::Lf;
      continue;
    }
    if (word == "-0" || word == "--null") {
      options.LineEnds = ListLineEnds::Nul;
      continue;
    }
    if (word == "--raw") {
      options.Raw = true;
      continue;
    }
    if (word == "--") {
      options.TemplateTail = parameters.Rest();
      return {};
    }
    if (word.starts_with(kJobsLong) && word.size() > kJobsLong.size() &&
        word[kJobsLong.size()] == '=') {
      option = kJobsLong;
      // "--jobs=" gives an empty value, reported as BadValue, not MissingValue.
      value = word.substr(kJobsLong.size() + 1);
      valueGiven = true;
    } else if (word.starts_with(kJobsShort) && word.size() > kJobsShort.size()) {
      option = kJobsShort;
      value = word.substr(kJobsShort.size());
      valueGiven = true;
    } else if (word == kJobsLong || word == kJobsShort) {
      // Takes the next word whatever it is, so in "--jobs --raw" the value is "--raw" and is
      // refused.
      valueGiven = parameters.Next(value);
    } else {
      return {};  // the first template word
    }
    if (!valueGiven) return {LeadingOptionsError::Kind::MissingValue, option, {}};
    if (!ParseJobs(value, options.Jobs))
      return {LeadingOptionsError::Kind::BadValue, option, value};
  }
}

}  // namespace tovrik
