#pragma once
// The services a chat message's references are searched and its snapshots taken through, handed to
// the search, the snapshots and the send by the application state that owns them.

namespace quorvel::state {

struct Shared;
class Ideas;
class Leads;
class Publications;
class Settings;
class Strategy;
struct RecentValues;

struct Lookups {
  Shared& shared;
  Ideas& ideas;
  Leads& leads;
  Publications& publications;
  Settings& settings;
  Strategy& strategy;
  RecentValues& recent;
};

}  // namespace quorvel::state
