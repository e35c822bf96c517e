/*
 * Checks that SmallFunction keeps its target through copies, moves and assignments, and frees it
 * once. Answers are compared for several kinds of functor, and a shared_ptr's use count shows how
 * many functors are alive.
 */
#include "runtime/small_function.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace quorvel::runtime {
namespace {

using Greeting = SmallFunction<std::string(std::string)>;

std::string hello(std::string name) { return "hello " + name; }

struct Greeter {
  std::string greet(std::string name) const { return word + " " + name; }
  std::string word;
};

TEST(SmallFunction, an_empty_one_is_false_and_a_filled_one_true) {
  Greeting empty;
  EXPECT_FALSE(empty);
  Greeting filled = [](std::string name) { return name; };
  EXPECT_TRUE(filled);
  Greeting moved = std::move(filled);
  EXPECT_TRUE(moved);
  EXPECT_FALSE(filled);  // NOLINT(bugprone-use-after-move): a moved-from one is empty
}

// The shapes the handler tables hold inline (a function or a method pointer) and one kept on the heap.
TEST(SmallFunction, calls_what_it_holds_through_copies_moves_and_assignments) {
  const Greeter greeter{"hi"};
  auto method = &Greeter::greet;
  struct Case {
    const char* what;
    Greeting function;
    std::string answer;
  };
  // The captures decide the storage: one function pointer fits the inline space, while a
  // std::string is not trivially copyable and sends its functor to the heap.
  Case cases[] = {
      {"a function pointer", [fn = &hello](std::string name) { return fn(std::move(name)); }, "hello ada"},
      {"a method pointer and its object",
       [method, object = &greeter](std::string name) { return (object->*method)(std::move(name)); }, "hi ada"},
      {"a functor that owns text", [word = std::string(64, 'w')](std::string name) { return word.substr(0, 3) + name; },
       "wwwada"},
  };
  for (auto& c : cases) {
    Greeting copy = c.function;
    // Has to follow the copy above, since the move leaves c.function empty.
    Greeting moved = std::move(c.function);
    Greeting assigned;
    assigned = copy;
    EXPECT_EQ(copy("ada"), c.answer) << c.what;
    EXPECT_EQ(moved("ada"), c.answer) << c.what;
    EXPECT_EQ(assigned("ada"), c.answer) << c.what;
    assigned = Greeting();
    EXPECT_EQ(copy("ada"), c.answer) << c.what << ": a copy outlives the one it was made from";
  }
}

TEST(SmallFunction, a_functor_on_the_heap_is_copied_once_per_copy_and_freed_with_the_last) {
  auto owned = std::make_shared<int>(7);
  {
    Greeting first = [owned](std::string name) { return name + std::to_string(*owned); };
    // One owner is the local, the other the functor on the heap.
    EXPECT_EQ(owned.use_count(), 2);
    Greeting second = first;
    EXPECT_EQ(owned.use_count(), 3);
    Greeting third = std::move(first);
    // A move hands over the pointer to the functor and copies nothing, so the count stays at 3.
    EXPECT_EQ(owned.use_count(), 3);
    second = third;
    // The assignment copies third's functor and frees the one second held: up to 4, then back to
    // 3.
    EXPECT_EQ(owned.use_count(), 3);
    EXPECT_EQ(second("n"), "n7");
  }
  EXPECT_EQ(owned.use_count(), 1);
}

}  // namespace
}  // namespace quorvel::runtime
