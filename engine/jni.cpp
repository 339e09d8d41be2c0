/*
 * Calls static Java methods through one process-wide VM pointer. setJavaVM() has to run first;
 * currentEnv() then turns the pointer into an environment for the calling thread,
 * findStaticMethod() uses that to resolve class and method, and the call helpers use the filled
 * StaticMethod. Without a VM, callHostStandIn() is the other route.
 */
#include "engine/jni.hpp"

#include "engine/log.hpp"

namespace engine {
namespace {

JavaVM* theVM = nullptr;

// Function-local statics are built on first use, so these settings don't depend on the
// initialisation order of other files.
jni::HostStandIn& standInSetting() {
    static jni::HostStandIn standIn;
    return standIn;
}

std::string& classPathSetting() {
    static std::string path = jni::kHostActivityClass;
    return path;
}

// Drops a pending Java exception (class or method not found) so the thread can go on.
void clearPendingException(JNIEnv* env) {
    if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    theVM = vm;
}
JavaVM* javaVM() {
    return theVM;
}

namespace jni {

void setHostClassPath(const std::string& classPath) {
    classPathSetting() = classPath.empty() ? std::string(kHostActivityClass) : classPath;
}

const std::string& hostClassPath() {
    return classPathSetting();
}

JNIEnv* currentEnv() {
    if (!theVM) return nullptr;
    void* env = nullptr;
    // Only JNI_EDETACHED leads on to attaching; any other error, such as an unsupported JNI
    // version, gives null.
    const jint got = theVM->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    if (got != JNI_EDETACHED) {
        log("jni: GetEnv failed (%d)", int(got));
        return nullptr;
    }
    JNIEnv* attached = nullptr;
    if (theVM->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) {
        log("jni: could not attach this thread to the Java VM");
        return nullptr;
    }
    return attached;
}

bool findStaticMethod(StaticMethod& out, const char* classPath, const char* name,
                      const char* signature) {
    // Reset first, so every failure below leaves null fields. A class reference still held in
    // `out` is overwritten, not released, so release it before reusing the struct.
    out = StaticMethod{};
    JNIEnv* env = currentEnv();
    if (!env) {
        log("jni: no Java VM, cannot look up %s.%s%s", classPath, name, signature);
        return false;
    }
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        clearPendingException(env);
        log("jni: class %s not found (looking up %s%s)", classPath, name, signature);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (!method) {
        clearPendingException(env);
        // `out` has not received the class yet, so the caller could not release this reference.
        env->DeleteLocalRef(cls);
        log("jni: static method %s%s not found in %s", name, signature, classPath);
        return false;
    }
    out.env = env;
    out.hostClass = cls;
    out.method = method;
    return true;
}

bool findHostStaticMethod(StaticMethod& out, const char* name, const char* signature) {
    return findStaticMethod(out, hostClassPath().c_str(), name, signature);
}

// `m` must come from a successful lookup, since `env` is used unchecked, and from this same
// thread, because a JNIEnv belongs to one thread.
void callVoid(const StaticMethod& m) {
    m.env->CallStaticVoidMethod(m.hostClass, m.method);
}

void callVoid(const StaticMethod& m, jboolean argument) {
    m.env->CallStaticVoidMethod(m.hostClass, m.method, argument);
}

jboolean callBoolean(const StaticMethod& m) {
    return m.env->CallStaticBooleanMethod(m.hostClass, m.method);
}

void releaseLocalRef(JNIEnv* env, jobject ref) {
    if (env && ref) env->DeleteLocalRef(ref);
}

void setHostStandIn(HostStandIn standIn) {
    standInSetting() = std::move(standIn);
}

bool callHostStandIn(const char* method) {
    const HostStandIn& standIn = standInSetting();
    if (theVM || !standIn) return false;
    standIn(method);
    return true;
}

}  // namespace jni
}  // namespace engine
