// Replaced by the package the course is published with.
window.fwPackage = {lms: "none"};
