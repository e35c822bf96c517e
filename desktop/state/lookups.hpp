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

// Taken by value by the searches and snapshots, which are coroutines: a copy in the call's frame
// refers to services that live as long as the state.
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
