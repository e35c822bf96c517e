#pragma once
// The runs service: the monitor runs for the run screens and the assistant, the latest first, one
// run's details with its report, and a run's checks a page at a time. Everything is read from the
// API server at each call; nothing is kept.

#include <cstdint>
#include <optional>
#include <string>

#include "core/report.hpp"
#include "core/runs.hpp"
#include "core/scrapes.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/runs.hpp"

namespace quorvel::state {

struct Shared;

class Runs {
 public:
  explicit Runs(Shared& shared) : shared_(shared) {}

  // How many the run screens take at a time.
  static constexpr std::uint32_t runs_page = 20;
  static constexpr std::uint32_t checks_page = 100;

  // A page of runs from `from` (the previous page's next), the latest first.
  Task<core::runs::RunPage> runs(std::optional<std::string> from);
  // The run, its report from all of its scrapes and their number; none when the server does not
  // know the run.
  Task<std::optional<core::report::RunDetails>> run_details(std::string run_id);
  // A page of the run's scrapes from `from`, in the order they started.
  Task<core::scrapes::CheckPage> run_checks(std::string run_id, std::optional<std::string> from);
  // The same with a page size of the caller's, kept within 1 to 100.
  Task<core::scrapes::CheckPage> checks(std::string run_id, std::optional<std::string> from, std::uint32_t limit);

  // Starts a run by hand as a task of its own and answers at once, once nothing keeps it from
  // starting: "a run is already in progress", the session's sentence, "add your Apify API token in
  // Settings first", "add a lead to monitor first", or a failed read's sentence. What the run then
  // meets is its own business.
  Task<void> run_now();
  // Closes a run on the server and announces `runs`; a run closed already answers the server's
  // conflict sentence. The run's own task learns of it at its next heartbeat or scrape.
  Task<core::runs::Run> end_run(std::string run_id);

 private:
  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // The same with a page size of the caller's, kept within 1 to 100.
  Through<&remote::collection::runs> run_page{shared_};
};

}  // namespace quorvel::state
