#pragma once
// What the dials tell the dialog that hosts them. A dial reports every change made with the
// mouse to the nearest enclosing widget that implements one of these notifications (found
// as the position pickers find theirs, `FindPickerHost`), so each dialog chooses the form
// it hears by the interface it implements.

#include <cstdint>

/// A strength (1 at the centre, 0 on the rim) and one of the eight directions, 0 west
/// counting counter-clockwise on screen over south.
class DirectionStrengthHost {
  public:
    virtual void SetDirection(float strength, int32_t index) = 0;

  protected:
    ~DirectionStrengthHost() = default;
};

/// One of the eight directions only.
class DirectionIndexHost {
  public:
    virtual void SetDirection(int32_t index) = 0;

  protected:
    ~DirectionIndexHost() = default;
};

/// A strength (the knob's distance from the centre, 0..1) and an angle in degrees from
/// west, counter-clockwise on screen.
class DirectionAngleHost {
  public:
    virtual void SetDirection(float strength, float angle) = 0;

  protected:
    ~DirectionAngleHost() = default;
};

/// The angle dial's whole degrees, clockwise on screen from east.
class AngleDialHost {
  public:
    virtual void OnDialAngle(int32_t angle) = 0;

  protected:
    ~AngleDialHost() = default;
};
