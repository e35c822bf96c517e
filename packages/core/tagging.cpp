#include "core/tagging.hpp"

#include "core/json/codec.hpp"
#include "core/tags.hpp"
#include "core/texts.hpp"

namespace quorvel::core::tagging {

QV_JSON_DEFINE(Subject)
QV_JSON_DEFINE(SubjectTag)
QV_JSON_DEFINE(SubjectTags)

Result<void> check_tag(Subject subject, std::string_view name, std::string_view description) {
  QV_CHECK(tags::check_name(name));
  if (trim(description).empty())
    return fail(subject == Subject::lead ? "a tag needs a description: what a lead must be to get it"
                                         : "a tag needs a description: what a company must be to get it");
  return {};
}

}  // namespace quorvel::core::tagging
