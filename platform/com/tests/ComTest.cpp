/*
 * Exercises variants, late-bound calls, event sinks and class creation through small objects
 * defined here. Counter stands for a callable object and Sink for an event receiver, both built on
 * the member table. The class tests register ProgIDs under a home directory of their own, then
 * create objects from a real test module or from a factory in this process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>

#include "platform/com/AddIn.h"
#include "platform/com/Classes.h"
#include "platform/com/Dispatch.h"
#include "platform/fs/Fs.h"

using namespace platform::com;

namespace {

TEST(Variant, BooleansAreMinusOneAndZero) {
  EXPECT_EQ(Variant::Bool(true).BoolValue(), -1);
  EXPECT_EQ(Variant::Bool(false).BoolValue(), 0);
  // The stored -1 comes through the conversion; it is not normalised to 1.
  EXPECT_EQ(Variant::Bool(true).ToLong(), -1);
  EXPECT_EQ(Variant::I4(5).ToBool(), true);
}

// Each row checks both conversions of one value, since one can succeed without the other: 1e12
// exceeds int32_t yet has a text, and NaN has a text but no integer.
TEST(Variant, Conversions) {
  struct Row {
    Variant v;
    std::optional<int32_t> asLong;
    std::optional<std::u16string> asText;
  } rows[] = {
      {Variant::I4(42), 42, u"42"},
      {Variant::Text(u" 17 "), 17, u" 17 "},
      {Variant::Text(u"abc"), std::nullopt, u"abc"},
      {Variant::R8(2.5), 2, u"2.5"},  // half to even
      {Variant::R8(3.5), 4, u"3.5"},
      {Variant::R8(1e12), std::nullopt, u"1e+12"},
      {Variant::Bool(false), 0, u"False"},
      {Variant(), std::nullopt, u""},
      {Variant::Object(nullptr), std::nullopt, std::nullopt},
      {Variant::R8(std::nan("")), std::nullopt, u"nan"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.v.ToLong(), r.asLong) << int(r.v.Type());
    EXPECT_EQ(r.v.ToText(), r.asText) << int(r.v.Type());
  }
}

// A read-write property, a method with two arguments and a member that throws. The handlers
// capture this, so a copied Counter would still act on the original's value.
class Counter : public DispatchObject {
public:
  Counter() : DispatchObject(u"Counter") {
    AddMember(7, u"Value", [this](CallKind kind, Args& args) {
      if (kind == CallKind::PropertyPut) {
        // With no index arguments, the new value, which comes last, is also the first.
        value_ = LongArg(args, 0);
        return Variant();
      }
      return Variant::I4(value_);
    });
    AddMember(8, u"Add", [this](CallKind, Args& args) {
      value_ += LongArg(args, 0) * LongArg(args, 1);
      return Variant::I4(value_);
    });
    // The return type is spelled out because a body that just throws would deduce void, which does
    // not fit Handler.
    AddMember(9, u"Boom", [](CallKind, Args&) -> Variant { throw std::runtime_error("boom"); });
  }
  int32_t value_ = 0;
};

TEST(Dispatch, ByNameAndByIdentifierReachTheSameMember) {
  auto c = std::make_shared<Counter>();
  DispatchPtr d = c;
  Put(d, u"value", Variant::I4(5));  // names are matched without regard to case
  EXPECT_EQ(GetId(d, 7).LongValue(), 5);
  // The text "3" is converted by LongArg, so the sum is 5 + 2 * 3 = 11.
  EXPECT_EQ(Call(d, u"Add", {Variant::I4(2), Variant::Text(u"3")}).LongValue(), 11);
  DISPID id = 0;
  EXPECT_EQ(d->GetIDOfName(u"ADD", id), S_OK);
  EXPECT_EQ(id, 8);
}

TEST(Dispatch, FailuresCarryCodeAndDescription) {
  auto c = std::make_shared<Counter>();
  DispatchPtr d = c;
  ErrorInfo e;
  Variant r;
  EXPECT_EQ(InvokeName(d, u"Nope", CallKind::Method, {}, &r, &e), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(InvokeId(d, 99, CallKind::Method, {}, &r, &e), DISP_E_MEMBERNOTFOUND);
  // One argument satisfies place 0 but not place 1. The next call has enough arguments, so its
  // failure comes from converting "x".
  EXPECT_EQ(InvokeName(d, u"Add", CallKind::Method, {Variant::I4(1)}, &r, &e), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(InvokeName(d, u"Add", CallKind::Method, {Variant::I4(1), Variant::Text(u"x")}, &r, &e),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(InvokeName(d, u"Boom", CallKind::Method, {}, &r, &e), DISP_E_EXCEPTION);
  EXPECT_EQ(e.description, u"boom");
  // The null object is caught before any name lookup, and the omitted result and error pointers
  // are allowed to be null.
  EXPECT_EQ(InvokeName(nullptr, u"Add", CallKind::Method, {}), E_POINTER);
  try {
    Get(d, u"Missing");
    // Reached if Get does not throw; without it a missing exception would pass unnoticed.
    FAIL();
  } catch (const ComError& err) {
    EXPECT_EQ(err.Code(), DISP_E_UNKNOWNNAME);
  }
}

TEST(Dispatch, TestsMakeAMemberFailAChosenNumberOfTimes) {
  auto c = std::make_shared<Counter>();
  // Two calls use up the fault, and the third reaches the handler again.
  c->FailMember(u"Value", E_ACCESSDENIED, u"locked", 2);
  ErrorInfo e;
  Variant r;
  EXPECT_EQ(InvokeName(c, u"Value", CallKind::PropertyGet, {}, &r, &e), E_ACCESSDENIED);
  EXPECT_EQ(e.description, u"locked");
  EXPECT_EQ(e.source, u"Counter");
  EXPECT_EQ(InvokeName(c, u"Value", CallKind::PropertyGet, {}, &r, &e), E_ACCESSDENIED);
  EXPECT_EQ(InvokeName(c, u"Value", CallKind::PropertyGet, {}, &r, &e), S_OK);
}

// Counts its calls and, when asked to cancel, overwrites the first argument, so its events need at
// least one.
class Sink : public DispatchObject {
public:
  explicit Sink(bool cancel) : DispatchObject(u"Sink") {
    AddMember(1, u"Event", [this, cancel](CallKind, Args& args) {
      ++calls;
      if (cancel) args[0] = Variant::Bool(true);
      return Variant();
    });
  }
  int calls = 0;
};

TEST(ConnectionPoint, SinksSeeEventsUntilUnadvisedAndCanSetByReferenceArguments) {
  ConnectionPoint cp;
  auto a = std::make_shared<Sink>(false), b = std::make_shared<Sink>(true);
  uint32_t ca = cp.Advise(a), cb = cp.Advise(b);
  EXPECT_NE(ca, cb);
  Args args{Variant::Bool(false)};
  cp.Fire(1, args);
  // The caller's own list shows the change made by b, the second sink.
  EXPECT_EQ(args[0].BoolValue(), VARIANT_TRUE);
  EXPECT_EQ(cp.Unadvise(ca), S_OK);
  EXPECT_EQ(cp.Unadvise(ca), CONNECT_E_NOCONNECTION);
  cp.Fire(1, args);
  // Both sinks saw the first event; the second reached b alone, as a was disconnected in between.
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(b->calls, 2);
}

class ClassesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Named after the running test, so registrations of one test do not show up in another.
    home_ = std::string(FW_TEST_BINARY_DIR) + "/classes-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an interrupted earlier run may have left behind.
    platform::fs::RemoveTree(home_);
    setenv("FENWRIGHT_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FENWRIGHT_HOME");
    platform::fs::RemoveTree(home_);
  }
  std::string home_;
};

// The class id that the test module serves; it refuses "{2}" below.
const std::u16string kClsid = u"{0F0E0D0C-0000-4000-8000-000000000001}";

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST_F(ClassesTest, CreatesARegisteredClassFromItsModule) {
  ASSERT_TRUE(RegisterClass(u"Test.Thing", kClsid, Widen(FW_COM_TEST_SERVER), u"Thing Class"));
  EXPECT_EQ(ClassIdOfProgId(u"Test.Thing"), kClsid);
  DispatchPtr thing;
  // An assertion that ends the test, because the lines after it use the object.
  ASSERT_EQ(CreateObject(u"Test.Thing", thing), S_OK);
  EXPECT_EQ(Get(thing, u"Answer").LongValue(), 42);
  EXPECT_EQ(thing->ClassName(), u"TestThing");
}

TEST_F(ClassesTest, MissingClassModuleOrEntryPointAreClearErrors) {
  DispatchPtr o;
  ErrorInfo e;
  EXPECT_EQ(CreateObject(u"Test.Nothing", o, &e), REGDB_E_CLASSNOTREG);
  EXPECT_NE(e.description.find(u"Test.Nothing"), std::u16string::npos);

  RegisterClass(u"Test.Gone", kClsid, u"/nonexistent/Gone.so", u"Gone");
  EXPECT_EQ(CreateObject(u"Test.Gone", o), CO_E_DLLNOTFOUND);

  // A library that is not a class server.
  RegisterClass(u"Test.NoServer", u"{1}", u"libm.so.6", u"No server");
  // The math library loads, so the failure comes from the absent DllGetClassObject.
  EXPECT_EQ(CreateObject(u"Test.NoServer", o), CO_E_ERRORINDLL);

  // A server asked for a class it does not serve.
  RegisterClass(u"Test.Other", u"{2}", Widen(FW_COM_TEST_SERVER), u"Other");
  EXPECT_EQ(CreateObject(u"Test.Other", o), CLASS_E_CLASSNOTAVAILABLE);
  // None of the four failed attempts left an object behind.
  EXPECT_EQ(o, nullptr);

  EXPECT_TRUE(UnregisterClass(u"Test.Gone", kClsid));
  EXPECT_EQ(ClassIdOfProgId(u"Test.Gone"), u"");
}

TEST_F(ClassesTest, AProcessFactoryIsFoundBeforeTheSettingsStore) {
  struct Local : ClassFactory {
    HRESULT CreateInstance(DispatchPtr& object) override {
      object = std::make_shared<Counter>();
      return S_OK;
    }
  } local;
  // The ProgID is registered in both places, so getting a Counter below proves which one is asked
  // first.
  RegisterClass(u"Test.Thing", kClsid, Widen(FW_COM_TEST_SERVER), u"Thing Class");
  // Registered in lower case and created in mixed case: process factories match without regard to
  // case.
  RegisterProcessFactory(u"test.thing", &local);
  DispatchPtr o;
  ASSERT_EQ(CreateObject(u"Test.Thing", o), S_OK);
  EXPECT_EQ(o->ClassName(), u"Counter");
  // Removes the borrowed factory before local goes out of scope, and lets the same ProgID fall
  // through to the registered module.
  RegisterProcessFactory(u"Test.Thing", nullptr);
  ASSERT_EQ(CreateObject(u"Test.Thing", o), S_OK);
  EXPECT_EQ(o->ClassName(), u"TestThing");
}

}  // namespace
