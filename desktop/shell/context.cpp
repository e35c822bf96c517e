/*
 * Gathers the product's built-in facts, the update settings and the page's files into one
 * AppContext, or fails when the page has no document.
 */
#include "shell/context.hpp"

#include "config.hpp"
#include "core/product.hpp"

namespace quorvel::shell {

quorvel::core::Result<AppContext> build_context() {
  AppContext c;
  c.product_name = std::string(quorvel::core::product::name);
  c.version = std::string(quorvel::core::product::version);
  c.identifier = std::string(quorvel::core::product::bundle_identifier);
  c.update_endpoints = {std::string(config::updates_url)};
  c.update_public_key = std::string(config::updates_public_key);
  c.assets = assets::page();
  // Paths that match no file resolve to this document, so a table without it could not answer
  // them.
  if (assets::find(c.assets, "/index.html") == nullptr) {
    return quorvel::core::fail("the page's files are missing from this build");
  }
  c.developer_tools = config::dev_build;
  c.allows_automation = config::dev_build;
  return c;
}

}  // namespace quorvel::shell
