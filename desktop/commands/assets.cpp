/*
 * Connects the media library's commands to state::Assets. Most names bind straight to a member
 * function; the two that receive a file's bytes go through coroutines here, which take the name,
 * purpose and upload id from the call's headers before handing the body to the service. A header
 * or file that can't be read ends the call there, before the service is reached.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/files.hpp"
#include "commands/registry.hpp"
#include "commands/sent_body.hpp"
#include "core/json/codec.hpp"
#include "state/assets.hpp"

namespace quorvel::commands {

namespace {

namespace records = quorvel::core::assets;
using quorvel::core::fail;
using quorvel::core::Result;

// "x-purpose", one of the purpose's words exactly.
Result<records::Purpose> purpose_header(const RawCall& call) {
  // A missing header fails with header_text's own sentence; a present but unknown word, such as
  // "Content" or "content " with a space, gets the one below.
  QV_TRY(auto text, header_text(call, "x-purpose"));
  auto purpose = quorvel::core::json::from_word<records::Purpose>(text);
  if (!purpose) return fail("its purpose is content, design-system or reference");
  return *purpose;
}

remote::assets::NewAsset new_upload(const RawCall& call, SentFile file, records::Purpose purpose) {
  // sent_body reads `file`, so it has to run before the name and type are moved out of it. The
  // nullopt is the source address, which a file sent by the page doesn't have.
  auto body = sent_body(call, file);
  return {std::move(file.name), std::move(file.mime), std::nullopt, std::move(body), purpose, records::Source::upload};
}

// x-upload is the id that progress events carry and cancel_upload takes. The first fault found is
// the one reported, in the order id, purpose, file.
Task<records::UploadOutcome> upload_asset_bytes(std::shared_ptr<AppState> state, RawCall call) {
  QV_CO_TRY(auto upload, header_text(call, "x-upload"));
  QV_CO_TRY(auto purpose, purpose_header(call));
  QV_CO_TRY(auto file, take_sent_file(call));
  auto asset = new_upload(call, std::move(file), purpose);
  co_return co_await state->service<state::Assets>().upload_bytes(std::move(upload), std::move(asset));
}

// The file is read before its purpose, unlike a tracked upload.
Task<records::Asset> add_asset_bytes(std::shared_ptr<AppState> state, RawCall call) {
  QV_CO_TRY(auto file, take_sent_file(call));
  QV_CO_TRY(auto purpose, purpose_header(call));
  // Kept as its own statement: inside the call below, the order of evaluation isn't fixed and
  // `file` might already have lost its name and type.
  auto body = sent_body(call, file);
  co_return co_await state->service<state::Assets>().add_file(std::move(file.name), std::move(file.mime),
                                                              std::move(body), purpose);
}

// No coroutine of its own; it passes back the service's task.
Task<records::Asset> add_asset_url(std::shared_ptr<AppState> state, std::string url, records::Purpose purpose) {
  return state->service<state::Assets>().fetch_url_file(std::move(url), std::nullopt, std::nullopt, purpose);
}

}  // namespace

// The registry takes both forms: member functions of the service, and free functions whose first
// parameter is the shared AppState. A command that needs the raw call or fixed arguments uses the
// second.
void register_assets_commands(Registry& r) {
  r.add<"assets">(&state::Assets::page);
  r.add<"asset">(&state::Assets::asset);
  r.add<"upload_asset_bytes">(&upload_asset_bytes);
  r.add<"cancel_upload">(&state::Assets::cancel_upload);
  r.add<"choose_files">(&state::Assets::choose_files);
  r.add<"add_chosen_file">(&state::Assets::add_chosen_file);
  r.add<"pick_assets">(&state::Assets::pick_assets);
  r.add<"add_asset_bytes">(&add_asset_bytes);
  r.add<"add_asset_url">(&add_asset_url);
  r.add<"download_asset">(&state::Assets::download);
  r.add<"update_asset">(&state::Assets::update);
  r.add<"remove_asset">(&state::Assets::remove);
  r.add<"asset_link">(&state::Assets::link);
}

}  // namespace quorvel::commands
