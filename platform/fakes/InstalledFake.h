#pragma once

// Base of every fake: it is the service's implementation in use from its
// construction to its destruction, after which the one it replaced is back.
// Create the fake before the code under test runs, e.g. as a member of the
// test or on the stack of the test function.
template <class Service> class InstalledFake : public Service
{
public:
    InstalledFake() : previous(Service::setInstance(this)) {}
    ~InstalledFake() override { Service::setInstance(previous); }
    InstalledFake(const InstalledFake &) = delete;
    InstalledFake &operator=(const InstalledFake &) = delete;

private:
    Service *previous;
};
