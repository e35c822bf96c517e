#include "shell/single_instance.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace quorvel::shell {
namespace {

std::filesystem::path unique_folder(const char* tag) {
  return std::filesystem::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
}

TEST(SingleInstance, a_second_claim_hands_over_to_the_first) {
  auto folder = unique_folder("quorvel-instance-a-");
  auto first = InstanceGuard::claim(folder, {"quorvel"});
  ASSERT_TRUE(first);
  ASSERT_EQ(first->role(), InstanceGuard::Role::primary);

  auto second = std::async(std::launch::async, [&] { return InstanceGuard::claim(folder, {"quorvel", "--hidden"}); });
  bool accepted = false;
  for (int i = 0; i < 500 && !accepted; ++i) {
    accepted = first->accept_one();
    if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(accepted);
  auto handed = second.get();
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->role(), InstanceGuard::Role::handed_over);
}

TEST(SingleInstance, another_data_folder_is_another_instance_and_a_released_guard_is_free) {
  auto a = unique_folder("quorvel-instance-b-");
  auto b = unique_folder("quorvel-instance-c-");
  EXPECT_NE(instance_socket_name(a), instance_socket_name(b));
  EXPECT_TRUE(instance_socket_name(a).starts_with("net.veskand.quorvel/"));
  {
    auto first = InstanceGuard::claim(a, {});
    ASSERT_TRUE(first);
    auto other = InstanceGuard::claim(b, {});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->role(), InstanceGuard::Role::primary);
  }
  auto again = InstanceGuard::claim(a, {});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->role(), InstanceGuard::Role::primary);
}

}  // namespace
}  // namespace quorvel::shell
