#pragma once
// What a company's look-up on HarvestAPI stores: the details read from the one item the actor
// returned, the item itself, and what the run cost. The item is read leniently, value by value: a
// key that is missing or of an unexpected kind gives null (or an empty list), never a failure.

#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/companies.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::company_lookup {

// What one look-up asks of the actor: one item, and a charge of at most two US cents.
inline constexpr std::uint32_t max_items = 1;
inline constexpr double charge_cap_usd = 0.02;
// What HarvestAPI bills for each company item.
inline constexpr double usd_per_item = 0.004;

// The body of the details request.
struct CompanyLookup {
  companies::CompanyDetails details;
  json::Value raw;
  std::optional<double> cost_usd;

  static constexpr auto describe() {
    return json::record<CompanyLookup>(
        "A company's look-up as the server stores it.",
        json::field<&CompanyLookup::details>("details", "What the look-up read from HarvestAPI's item."),
        json::field<&CompanyLookup::raw>("raw", "The item exactly as the actor returned it."),
        json::field<&CompanyLookup::cost_usd>("costUsd", "What the look-up cost, in US dollars."));
  }
};
QV_JSON(CompanyLookup);

// The company's details from an actor item; an item that is not an object gives nothing but nulls
// and empty lists. Texts come trimmed of Unicode white space, blank ones as null; counts below 0 as null.
companies::CompanyDetails read_details(const json::Value& item);

// The larger of the run's reported usage and the per-item price, never below 0; none when the
// figure is not finite.
std::optional<double> cost_of(std::size_t items, std::optional<double> usage_usd);

// The stored body: the first item read into details, kept whole as raw, with the cost of every item.
CompanyLookup lookup_of(const json::Value& first_item, std::size_t items, std::optional<double> usage_usd);

}  // namespace quorvel::core::company_lookup
