// JNI: reaching static methods of the Java host activity from the game's main-loop thread.
//
// The library's JNI load entry hands the process's JavaVM to setJavaVM(); every later lookup
// finds the calling thread's JNIEnv from it (attaching the thread if it is not yet attached),
// resolves the host activity class and one static method by name and signature, and hands back
// the environment, a local reference to the class and the method id. Nothing is cached between
// lookups. A failed lookup (no VM, class or method missing) clears the pending Java exception,
// releases whatever it had resolved, writes one line to the engine log and reports false; the
// caller then makes no call. After a successful lookup the caller makes its call and releases
// the class reference exactly once with releaseLocalRef().
//
//   engine::jni::StaticMethod m;
//   if (engine::jni::findHostStaticMethod(m, "showInterstitial", "()V")) {
//       engine::jni::callVoid(m);
//       engine::jni::releaseLocalRef(m.env, m.hostClass);
//   }
//
// Only <jni.h> is needed: every call goes through the JavaVM's and JNIEnv's function tables, so
// the game never links the JVM. On the desktop there is no VM and every lookup fails; there the
// platform may install a stand-in that the game hands the host method's name instead
// (callHostStandIn), so a desktop can do what a phone's host activity would.
#pragma once

#include <jni.h>

#include <functional>
#include <string>

namespace engine {

// The process's Java VM (null on the desktop).
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

namespace jni {

// The host activity class, as a JNI class path.
constexpr const char* kHostActivityClass = "com/tinyvet/game/HostActivity";

// Test seam: looks the host methods up in another class (empty puts the default back).
void setHostClassPath(const std::string& classPath);
const std::string& hostClassPath();

struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass hostClass = nullptr;  // a local reference, owned by the caller after a success
    jmethodID method = nullptr;
};

// The calling thread's environment, attaching the thread when needed; null without a VM.
JNIEnv* currentEnv();

// Resolves `name` with JNI `signature` in `classPath` (the host class by default). On failure
// `out` is left empty, the failure is logged and nothing needs releasing.
bool findStaticMethod(StaticMethod& out, const char* classPath, const char* name,
                      const char* signature);
bool findHostStaticMethod(StaticMethod& out, const char* name, const char* signature);

// Calls on a resolved static method. Exceptions thrown by Java are left as they are.
void callVoid(const StaticMethod& m);
void callVoid(const StaticMethod& m, jboolean argument);
jboolean callBoolean(const StaticMethod& m);

// Releases one local reference (nothing for null).
void releaseLocalRef(JNIEnv* env, jobject ref);

// The stand-in for the host activity where there is no Java VM; it gets the host method's name.
// An empty function removes it.
using HostStandIn = std::function<void(const char* method)>;
void setHostStandIn(HostStandIn standIn);
// With no Java VM and a stand-in installed, hands it `method` and returns true; else false.
bool callHostStandIn(const char* method);

}  // namespace jni
}  // namespace engine
