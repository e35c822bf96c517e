/*
 * Registers the commands on followed companies. Reading, following, assigning and linking leads go
 * to state::Companies, including the list of companies for one lead.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/companies.hpp"
#include "state/tags.hpp"

namespace quorvel::commands {

void register_companies_commands(Registry& r) {
  r.add<"companies">(&state::Companies::list);
  r.add<"company">(&state::Companies::company);
  r.add<"follow_company">(&state::Companies::follow);
  r.add<"look_up_company">(&state::Companies::look_up);
  r.add<"lead_companies">(&state::Companies::lead_companies);
  r.add<"company_item">(&state::Companies::item);
  r.add<"remove_company">(&state::Companies::remove);
  r.add<"assign_company">(&state::Companies::assign);
  r.add<"link_leads">(&state::Companies::link_leads);
  r.add<"unlink_leads">(&state::Companies::unlink_leads);
  r.add<"company_leads">(&state::Companies::company_leads);
  // Tags are kept by a state class of their own, so both tagging commands bind to state::Tags,
  // whether a lead or a company is tagged.
  r.add<"tag_lead">(&state::Tags::tag_lead);
  r.add<"tag_company">(&state::Tags::tag_company);
}

}  // namespace quorvel::commands
