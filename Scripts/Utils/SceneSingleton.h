#pragma once
// The game's "one manager per scene" pattern: `instance` points at the manager that claimed it
// (in Awake or OnEnable) and is cleared when that manager goes, never by a copy or by a
// manager of another scene that never claimed it.
//
//   class GameManager : public engine::Behaviour, public SceneSingleton<GameManager> {
//     void Awake() override { Claim(); ... }
//   };
template <class T>
class SceneSingleton {
 public:
  inline static T* instance = nullptr;
  static T* Instance() { return instance; }

 protected:
  SceneSingleton() = default;
  // A copy (Instantiate) is not the instance until it claims.
  SceneSingleton(const SceneSingleton&) {}
  SceneSingleton& operator=(const SceneSingleton&) { return *this; }
  ~SceneSingleton() { Release(); }

  void Claim() {
    instance = static_cast<T*>(this);
    owner_ = this;
  }
  void Release() {
    if (owner_ != this) return;
    owner_ = nullptr;
    instance = nullptr;
  }

 private:
  inline static const SceneSingleton* owner_ = nullptr;
};
