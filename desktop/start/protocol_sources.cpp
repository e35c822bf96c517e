/*
 * Answers the scheme's requests for files from the application state. Library files go through the
 * assets service and members' pictures through the cloud connection; both are moved into the same
 * Fetched form.
 */
#include "start/protocol_sources.hpp"

#include <limits>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "transport/api.hpp"
#include "state/assets.hpp"

namespace quorvel::protocol {

namespace {

class StateSources final : public Sources {
 public:
  explicit StateSources(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

  Task<Fetched> asset_bytes(std::string id, std::optional<std::string> range) override {
    QV_CO_TRY(auto file, co_await state_->service<state::Assets>().asset_bytes(std::move(id), std::move(range)));
    Fetched out;
    out.status = file.status;
    out.content_type = std::move(file.content_type);
    out.content_range = std::move(file.content_range);
    out.bytes = std::move(file.body);
    co_return out;
  }

  // Takes no range, so a picture is fetched whole. The scope is obtained first: without one the
  // task fails before a request is made.
  Task<Fetched> member_picture(std::string member_id) override {
    QV_CO_TRY(auto scope, state_->cloud->scope());
    QV_CO_TRY(auto file, co_await remote::download(scope, "/members/" + remote::encode(member_id) + "/picture"));
    Fetched out;
    // A status that does not fit is left at 0, which the scheme answers as unreadable.
    out.status = file.status <= std::numeric_limits<std::uint16_t>::max() ? static_cast<std::uint16_t>(file.status) : 0;
    out.content_type = std::move(file.content_type);
    out.content_range = std::move(file.content_range);
    out.bytes = std::move(file.bytes);
    co_return out;
  }

 private:
  // Shared ownership: the state lives at least as long as these sources.
  std::shared_ptr<AppState> state_;
};

}  // namespace

std::shared_ptr<Sources> sources_of(std::shared_ptr<AppState> state) {
  // member_picture uses the cloud pointer unchecked, so a state without a connection gets no
  // sources at all.
  if (!state || !state->cloud) return nullptr;
  return std::make_shared<StateSources>(std::move(state));
}

}  // namespace quorvel::protocol
