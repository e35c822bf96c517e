/*
 * Carries each channel's best posting time as JSON records: a BestTime holds an optional Slot, and
 * a Slot names its day with a Weekday. Each describe() ties the C++ members or words to their JSON
 * names, and the QV_JSON after a type takes it into the JSON layer. The types only hold figures;
 * no median is worked out here.
 */
#pragma once
// Each channel's best time to post: the weekday and hour whose counted posts have the highest
// median rate, as the API server finds it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::insights::times {

// Monday is 0, so Weekday{} is monday; std::tm counts from Sunday, so its tm_wday needs converting
// first.
enum class Weekday : std::uint8_t { monday, tuesday, wednesday, thursday, friday, saturday, sunday };
// An enum can't hold a member function, so this is a free one; the argument only picks the
// overload and its value is not read.
constexpr auto describe(Weekday) {
  using enum Weekday;
  return json::enumeration<Weekday>("", json::word(monday, "monday"), json::word(tuesday, "tuesday"),
                                    json::word(wednesday, "wednesday"), json::word(thursday, "thursday"),
                                    json::word(friday, "friday"), json::word(saturday, "saturday"),
                                    json::word(sunday, "sunday"));
}
QV_JSON(Weekday);

struct Slot {
  Weekday weekday{};
  std::uint8_t hour = 0;
  double rate = 0;
  std::uint32_t posts = 0;

  static constexpr auto describe() {
    return json::record<Slot>("A weekday and an hour, with the median rate of its posts and how many there were.",
                              json::field<&Slot::weekday>("weekday"),
                              json::field<&Slot::hour>("hour", "From 0 to 23: 9 is 9:00 to 9:59."),
                              json::field<&Slot::rate>("rate"), json::field<&Slot::posts>("posts"))
        .closed();
  }
};
QV_JSON(Slot);

struct BestTime {
  std::string channel;
  std::uint32_t counted = 0;
  // Empty rather than a default Slot, which would read as Monday at 0:00 with a rate of 0. Nine
  // counted posts give none, and so do ten spread over five times with two each.
  std::optional<Slot> best;

  static constexpr auto describe() {
    return json::record<BestTime>(
               "A channel's best time, or none yet. In JSON:\n\n```json\n"
               R"({ "channel": "linkedin-a1b2c3", "counted": 14,)"
               "\n"
               R"(  "best": { "weekday": "tuesday", "hour": 9, "rate": 0.041, "posts": 3 } })"
               "\n```",
               json::field<&BestTime::channel>("channel"),
               json::field<&BestTime::counted>("counted", "How many of its posts counted: a week old or more, with a rate."),
               json::field<&BestTime::best>("best",
                                            "Its best time; none while it has fewer than 10 counted posts, or no time with 3."))
        .closed();
  }
};
QV_JSON(BestTime);

}  // namespace quorvel::core::insights::times
