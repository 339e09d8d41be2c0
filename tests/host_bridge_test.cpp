// The host bridge against a real Java VM: one VM per test process, started here with the test
// host classes on its class path. Each operation must reach its host method with its exact
// signature and argument; a host without the methods makes every operation a no-op; every class
// reference the lookups take is released exactly once; and the game's library, loaded from Java
// as the platform loads it, runs its native entry with the VM.
#include "game/host_bridge.hpp"

#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.hpp"
#include "engine/jni.hpp"
#include "engine/log.hpp"

// The VM catches its own SIGSEGVs (null checks, safepoints), and its allocations are not ours
// to account for: under AddressSanitizer leave both to it. (GCC says so with
// __SANITIZE_ADDRESS__, clang with __has_feature.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINYVET_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TINYVET_ASAN)
// The AddressSanitizer runtime looks this function up by name and calls it while it starts, before
// main, so the options already hold when the VM is created later. extern "C" keeps the name
// unmangled, without which the runtime would not find it.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:detect_leaks=0";
}
#endif

namespace {

using game::AdCall_Jni;

JavaVM* startedVM = nullptr;

// Starts the VM on the first call and hands the same one back afterwards. JNI_CreateJavaVM also
// attaches the calling thread, so env() works there with no attach of its own. When the start
// fails, the test is marked failed, the result is null and the next call tries again.
JavaVM* vm() {
    if (startedVM) return startedVM;
    std::string classPath = std::string("-Djava.class.path=") + TINYVET_TEST_HOST_JAR;
    JavaVMOption options[3];
    // The option only points into classPath, so that string has to stay alive and unchanged until
    // JNI_CreateJavaVM returns.
    options[0].optionString = classPath.data();
    options[1].optionString = const_cast<char*>("-Xmx64m");
    options[2].optionString = const_cast<char*>("-Xss1m");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = 3;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    const jint rc = JNI_CreateJavaVM(&startedVM, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        ADD_FAILURE() << "JNI_CreateJavaVM failed: " << rc;
        startedVM = nullptr;
    }
    return startedVM;
}

// Looks the environment up on each call because a JNIEnv belongs to one thread. On a thread that
// is not attached the result is null.
JNIEnv* env() {
    void* e = nullptr;
    vm()->GetEnv(&e, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(e);
}

// Calls a static method of the recording host directly (not through the bridge).
jclass recorder() {
    // FindClass returns a local reference. The test thread entered the VM from native code, so no
    // return to Java frees it, and the caller has to delete it.
    return env()->FindClass("com/tinyvet/game/HostActivity");
}

// Returns the calls the host has written down, in order and joined by semicolons, and leaves its
// list empty, so each result covers only what happened since the previous call.
std::string takeCalls() {
    JNIEnv* e = env();
    jclass cls = recorder();
    jmethodID take = e->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(e->CallStaticObjectMethod(cls, take));
    const char* chars = e->GetStringUTFChars(text, nullptr);
    std::string result = chars;
    e->ReleaseStringUTFChars(text, chars);
    e->DeleteLocalRef(text);
    e->DeleteLocalRef(cls);
    return result;
}

// Sets the answer the host gives to the full-page ad query. The setting lasts until the next call,
// across tests too, so SetUp puts it back to false.
void setInterstitialAvailable(bool available) {
    JNIEnv* e = env();
    jclass cls = recorder();
    e->CallStaticVoidMethod(cls, e->GetStaticMethodID(cls, "setInterstitialAvailable", "(Z)V"),
                            available ? JNI_TRUE : JNI_FALSE);
    e->DeleteLocalRef(cls);
}

// Counts the class references handed out by FindClass and the local references released, by
// putting a counting function table in front of the thread's environment.
class RefCounter {
  public:
    // Copies the whole function table and swaps four entries, so every other JNI call made through
    // this environment runs as before. Only the calling thread's environment is changed, so the
    // counted operation must run on this thread.
    explicit RefCounter(JNIEnv* e) : env_(e), original_(e->functions) {
        current_ = this;
        table_ = *original_;
        table_.FindClass = &findClass;
        table_.DeleteLocalRef = &deleteLocalRef;
        // JNIEnv's variadic CallStaticVoidMethod and CallStaticBooleanMethod are inline wrappers
        // that go through these V entries, so hooking the two entries catches both ways of
        // calling.
        table_.CallStaticVoidMethodV = &callVoidV;
        table_.CallStaticBooleanMethodV = &callBooleanV;
        env_->functions = &table_;
    }
    // Without the restore the environment would go on pointing at table_ inside a destroyed
    // object, and the next JNI call on the thread would read memory that is gone.
    ~RefCounter() {
        env_->functions = original_;
        current_ = nullptr;
    }
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;

    // Handle values, kept only for comparison. A VM may hand the same value out again once it is
    // released, and balanced() would then find it twice, so one counter should span one operation
    // with one lookup.
    std::vector<jobject> found;
    std::vector<jobject> released;
    int calls = 0;

    // Every class reference found was released exactly once, and nothing else was.
    bool balanced() const {
        // Equal lengths together with exactly one release for each found reference rule out a
        // stray release. Found A and released A, A fails on length; found A, B and released A, A
        // fails on the count. Nothing found and nothing released is balanced.
        if (found.size() != released.size()) return false;
        for (jobject ref : found)
            if (std::count(released.begin(), released.end(), ref) != 1) return false;
        return true;
    }

  private:
    static jclass JNICALL findClass(JNIEnv* e, const char* name) {
        jclass cls = current_->original_->FindClass(e, name);
        if (cls) current_->found.push_back(cls);
        return cls;
    }
    static void JNICALL deleteLocalRef(JNIEnv* e, jobject ref) {
        // Noted without a null check, so a release of null after a failed lookup makes the two
        // lists differ in length.
        current_->released.push_back(ref);
        current_->original_->DeleteLocalRef(e, ref);
    }
    static void JNICALL callVoidV(JNIEnv* e, jclass cls, jmethodID m, va_list args) {
        ++current_->calls;
        current_->original_->CallStaticVoidMethodV(e, cls, m, args);
    }
    static jboolean JNICALL callBooleanV(JNIEnv* e, jclass cls, jmethodID m, va_list args) {
        ++current_->calls;
        return current_->original_->CallStaticBooleanMethodV(e, cls, m, args);
    }

    // A JNI table entry is a bare function pointer with no room for a user argument, so the static
    // hooks reach their counter through this. Hence only one counter may live at a time.
    static inline RefCounter* current_ = nullptr;
    JNIEnv* env_;
    const JNINativeInterface_* original_;
    JNINativeInterface_ table_;
};

// Ties a bridge call to the text the host records for it and to the Java name and signature it
// must resolve to.
struct Operation {
    const char* name;
    void (*run)();
    const char* hostCall;  // what the recording host writes down
    const char* method;
    const char* signature;
};

// The calls that take a flag have a row for true and a row for false, so an argument that is
// dropped, inverted or fixed shows in the recorded text.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> ops = {
        {"isFull_PageAdAvailable", [] { AdCall_Jni::isFull_PageAdAvailable(); },
         "isInterstitialAvailable()", "isInterstitialAvailable", "()Z"},
        {"showFullScreenAd", [] { AdCall_Jni::showFullScreenAd(); }, "showInterstitial()",
         "showInterstitial", "()V"},
        {"showSmallBanner", [] { AdCall_Jni::showSmallBanner(); }, "bannerEnabled()",
         "bannerEnabled", "()V"},
        {"SaveImageToJNI(true)", [] { AdCall_Jni::SaveImageToJNI(true); },
         "SaveImageAndroidJNI(true)", "SaveImageAndroidJNI", "(Z)V"},
        {"SaveImageToJNI(false)", [] { AdCall_Jni::SaveImageToJNI(false); },
         "SaveImageAndroidJNI(false)", "SaveImageAndroidJNI", "(Z)V"},
        {"ShareImageToJNI(true)", [] { AdCall_Jni::ShareImageToJNI(true); }, "shareGame(true)",
         "shareGame", "(Z)V"},
        {"ShareImageToJNI(false)", [] { AdCall_Jni::ShareImageToJNI(false); }, "shareGame(false)",
         "shareGame", "(Z)V"},
        {"MoreGame", [] { AdCall_Jni::MoreGame(); }, "OpenMoreGame()", "OpenMoreGame", "()V"},
        {"RateGame", [] { AdCall_Jni::RateGame(); }, "openRateGame()", "openRateGame", "()V"},
        {"BackButtonClicked", [] { AdCall_Jni::BackButtonClicked(); }, "BackButtonClicked()",
         "BackButtonClicked", "()V"},
    };
    return ops;
}

class HostBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use vm() and
        // env() without checking for null.
        ASSERT_NE(vm(), nullptr);
        engine::setJavaVM(vm());
        engine::jni::setHostClassPath("");
        engine::setLogEcho(false);
        engine::setLogCapture(true);
        engine::clearCapturedLogs();
        setInterstitialAvailable(false);
        takeCalls();
    }
    void TearDown() override {
        engine::jni::setHostClassPath("");
        engine::setLogCapture(false);
        engine::clearCapturedLogs();
    }
    static std::vector<std::string> logLines() { return engine::capturedLog(); }
};

TEST_F(HostBridgeTest, EachOperationReachesItsHostMethodOnceWithItsArgument) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        op.run();
        EXPECT_EQ(takeCalls(), op.hostCall);
        EXPECT_FALSE(env()->ExceptionCheck());
    }
    // Nothing is cached: every call looks the method up again and reaches the host again.
    AdCall_Jni::MoreGame();
    AdCall_Jni::MoreGame();
    EXPECT_EQ(takeCalls(), "OpenMoreGame();OpenMoreGame()");
}

TEST_F(HostBridgeTest, TheHostClassNamesAndSignaturesAreTheContract) {
    // The same names and signatures, resolved straight from the recording host.
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        engine::jni::StaticMethod m;
        ASSERT_TRUE(engine::jni::findStaticMethod(m, engine::jni::kHostActivityClass, op.method,
                                                  op.signature));
        EXPECT_NE(m.env, nullptr);
        EXPECT_NE(m.hostClass, nullptr);
        EXPECT_NE(m.method, nullptr);
        // A successful lookup leaves the class reference with the caller, so it has to be released
        // here through the same environment.
        engine::jni::releaseLocalRef(m.env, m.hostClass);
    }
    EXPECT_STREQ(engine::jni::kHostActivityClass, "com/tinyvet/game/HostActivity");
}

TEST_F(HostBridgeTest, FullPageAdAnswerAndItsLogLines) {
    setInterstitialAvailable(true);
    EXPECT_TRUE(AdCall_Jni::isFull_PageAdAvailable());
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              " Befor ..... AdCall-jni Method Called on .....",
                              "AdCall-jni Method Called on .....", " Full Page is Loaded "}));
    engine::clearCapturedLogs();
    setInterstitialAvailable(false);
    EXPECT_FALSE(AdCall_Jni::isFull_PageAdAvailable());
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{" Befor ..... AdCall-jni Method Called on .....",
                                        "AdCall-jni Method Called on ....."}));
    EXPECT_EQ(takeCalls(), "isInterstitialAvailable();isInterstitialAvailable()");
}

TEST_F(HostBridgeTest, OnlyTheFullPageAdQueryWritesToTheLog) {
    for (const Operation& op : operations()) {
        if (std::string(op.name) == "isFull_PageAdAvailable") continue;
        SCOPED_TRACE(op.name);
        op.run();
        EXPECT_TRUE(logLines().empty());
    }
}

// The hosts fail the lookup in different ways: no such method, a method of that name with another
// signature, or no such class. The first two log the same wording, since JNI resolves name and
// signature together; the third fails earlier, at the class.
TEST_F(HostBridgeTest, WithoutTheMethodsEveryOperationIsANoOp) {
    struct Host {
        const char* classPath;
        const char* lookupLine;  // the lookup's own failure line for isInterstitialAvailable
    };
    for (const Host& host : {Host{"com/tinyvet/game/BareHost",
                                  "jni: static method isInterstitialAvailable()Z not found in "
                                  "com/tinyvet/game/BareHost"},
                             Host{"com/tinyvet/game/WrongSignatureHost",
                                  "jni: static method isInterstitialAvailable()Z not found in "
                                  "com/tinyvet/game/WrongSignatureHost"},
                             Host{"com/tinyvet/game/NoSuchHost",
                                  "jni: class com/tinyvet/game/NoSuchHost not found (looking up "
                                  "isInterstitialAvailable()Z)"}}) {
        SCOPED_TRACE(host.classPath);
        engine::jni::setHostClassPath(host.classPath);
        engine::clearCapturedLogs();
        EXPECT_FALSE(AdCall_Jni::isFull_PageAdAvailable());
        EXPECT_EQ(logLines(), (std::vector<std::string>{
                                  " Befor ..... AdCall-jni Method Called on .....", host.lookupLine,
                                  "Static Method Not Available in Java Class.. Plz Define "}));
        EXPECT_FALSE(env()->ExceptionCheck());  // the lookup cleared what Java raised
        for (const Operation& op : operations()) {
            SCOPED_TRACE(op.name);
            engine::clearCapturedLogs();
            op.run();
            EXPECT_FALSE(env()->ExceptionCheck());
            // One line from the lookup; for the full-page query its own two around it.
            EXPECT_EQ(logLines().size(),
                      std::string(op.name) == "isFull_PageAdAvailable" ? 3u : 1u);
        }
        EXPECT_EQ(takeCalls(), "");  // no method ran, not even one of the same name
    }
}

TEST_F(HostBridgeTest, EveryClassReferenceIsReleasedExactlyOnce) {
    struct Case {
        const char* classPath;
        bool found;
    };
    setInterstitialAvailable(true);
    for (const Case& c : {Case{"", true}, Case{"com/tinyvet/game/BareHost", false},
                          Case{"com/tinyvet/game/WrongSignatureHost", false},
                          Case{"com/tinyvet/game/NoSuchHost", false}}) {
        engine::jni::setHostClassPath(c.classPath);
        for (const Operation& op : operations()) {
            SCOPED_TRACE(std::string(c.classPath) + " " + op.name);
            RefCounter counter(env());
            op.run();
            EXPECT_TRUE(counter.balanced())
                << counter.found.size() << " found, " << counter.released.size() << " released";
            EXPECT_EQ(counter.calls, c.found ? 1 : 0);
            // Separates a missing class from a missing method. BareHost gives one reference, no
            // call and still one release; NoSuchHost gives no reference, so there must be no
            // release either.
            const bool classExists = std::string(c.classPath) != "com/tinyvet/game/NoSuchHost";
            EXPECT_EQ(counter.found.size(), classExists ? 1u : 0u);
        }
    }
    engine::jni::setHostClassPath("");
    takeCalls();
}

TEST_F(HostBridgeTest, AThreadNotYetAttachedIsAttachedForTheCall) {
    std::string seen;
    std::thread other([&seen] {
        void* e = nullptr;
        // JNI_EDETACHED shows that this thread really starts without an environment; otherwise the
        // check after the call would prove nothing.
        seen = vm()->GetEnv(&e, JNI_VERSION_1_6) == JNI_EDETACHED ? "detached" : "attached";
        AdCall_Jni::RateGame();
        seen +=
            vm()->GetEnv(&e, JNI_VERSION_1_6) == JNI_OK ? ", then attached" : ", still detached";
        // The VM expects an attached native thread to detach before it ends, and the bridge call
        // leaves it attached.
        vm()->DetachCurrentThread();
    });
    other.join();
    EXPECT_EQ(seen, "detached, then attached");
    EXPECT_EQ(takeCalls(), "openRateGame()");
}

TEST_F(HostBridgeTest, WithoutAVmEveryLookupFailsAndSaysSo) {
    // The VM itself keeps running; only the engine's pointer to it is taken away. That is why
    // takeCalls(), which goes through vm(), still works at the end.
    engine::setJavaVM(nullptr);
    EXPECT_FALSE(AdCall_Jni::isFull_PageAdAvailable());
    AdCall_Jni::showFullScreenAd();
    EXPECT_EQ(
        logLines(),
        (std::vector<std::string>{
            " Befor ..... AdCall-jni Method Called on .....",
            "jni: no Java VM, cannot look up com/tinyvet/game/HostActivity."
            "isInterstitialAvailable()Z",
            "Static Method Not Available in Java Class.. Plz Define ",
            "jni: no Java VM, cannot look up com/tinyvet/game/HostActivity.showInterstitial()V"}));
    engine::setJavaVM(vm());
    EXPECT_EQ(takeCalls(), "");
}

TEST_F(HostBridgeTest, JavaLoadsTheGameLibraryAndItsEntryKeepsTheVm) {
    // Cleared first, so the later check that the engine holds the VM can pass only if loading the
    // library stored it.
    engine::setJavaVM(nullptr);
    JNIEnv* e = env();
    jclass cls = recorder();
    jmethodID load = e->GetStaticMethodID(cls, "loadGame", "(Ljava/lang/String;)V");
    ASSERT_NE(load, nullptr);
    jstring path = e->NewStringUTF(TINYVET_GAME_LIBRARY);
    e->CallStaticVoidMethod(cls, load, path);
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        FAIL() << "System.load failed";
    }
    e->DeleteLocalRef(path);
    e->DeleteLocalRef(cls);

    const auto& lines = engine::capturedPlatformLog();
    // The VM runs JNI_OnLoad while it loads the library, before loadGame returns, so the line is
    // already there. Finding it also shows that the test and the library share one log and do not
    // keep a copy each.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, engine::LogPriority::Debug);
    EXPECT_EQ(lines[0].tag, "main");
    EXPECT_EQ(lines[0].text, "JNI_OnLoad");
    EXPECT_EQ(engine::javaVM(), vm());
    EXPECT_NE(engine::Application::instance(), nullptr);
    // The VM the entry kept is the one the bridge now uses.
    AdCall_Jni::showFullScreenAd();
    EXPECT_EQ(takeCalls(), "showInterstitial()");
}

}  // namespace
