$(function () { $('.gallery figure').attr('tabindex', 0); });
